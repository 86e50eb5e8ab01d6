#pragma once
// Golden data: what a test expects, kept as a file under tests/data/ because
// it is too big to write in the test (a picture, a whole show's timeline).
//
// A golden file is renewed on purpose only, when a change of what users see
// is meant: tests/data/renew.sh builds the tests and runs every golden test
// with DROWSMERE_RENEW_GOLDEN=1, which makes each write its file instead of
// comparing. Look at the renewed files (git diff, open the PNGs) before
// committing them. A golden test's suite name starts with "Golden", which is
// how renew.sh finds it.
#include <filesystem>
#include <string>

#include "support/picture_files.h"

namespace testing_support {

std::filesystem::path golden_path(const std::string& name);
bool renewing_golden();

// Compares with (or, renewing, writes) tests/data/NAME. Fails the test with
// where the first difference is.
void expect_golden_text(const std::string& name, const std::string& text);
void expect_golden_picture(const std::string& name, const RgbPicture& picture);

}  // namespace testing_support
