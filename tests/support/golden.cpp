/*
 * Compares a test's text or picture with a stored file, or overwrites that file when the
 * environment asks for renewal. Both checks take the same path: find the file, write it and return
 * if renewing, otherwise load it and report the first place that differs.
 */
#include "support/golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

namespace testing_support {
namespace {

constexpr const char* renew_hint = " (tests/data/renew.sh renews it, if the change is meant)";

void renewed(const std::filesystem::path& path) {
    std::cout << "renewed " << path.string() << "\n";
}

}  // namespace

std::filesystem::path golden_path(const std::string& name) { return std::filesystem::path(DROWSMERE_TEST_DATA_DIR) / name; }

bool renewing_golden() {
    const char* value = std::getenv("DROWSMERE_RENEW_GOLDEN");
    return value && std::string(value) == "1";
}

void expect_golden_text(const std::string& name, const std::string& text) {
    const auto path = golden_path(name);
    if (renewing_golden()) {
        std::ofstream out(path, std::ios::binary);
        out << text;
        // Flushing first brings a write error to light here, since text still in the buffer would
        // leave the stream looking good.
        ASSERT_TRUE(out.flush()) << "cannot write " << path;
        renewed(path);
        return;
    }
    std::ifstream in(path, std::ios::binary);
    // A failed ASSERT returns from this function only; the calling test goes on unless it checks
    // for the failure.
    ASSERT_TRUE(in) << path << " is missing" << renew_hint;
    std::stringstream golden;
    golden << in.rdbuf();
    const std::string expected = golden.str();
    if (expected == text) return;
    // The first line that differs, counted from 1.
    std::istringstream want(expected), got(text);
    std::string want_line, got_line;
    for (int line = 1;; ++line) {
        const bool more_wanted = static_cast<bool>(std::getline(want, want_line));
        const bool more_got = static_cast<bool>(std::getline(got, got_line));
        if (!more_wanted && !more_got) break;
        if (more_wanted != more_got || want_line != got_line) {
            ADD_FAILURE() << name << " line " << line << ": expected \"" << (more_wanted ? want_line : "(end)")
                          << "\", got \"" << (more_got ? got_line : "(end)") << "\"" << renew_hint;
            return;
        }
    }
    // Reached when the lines match but the bytes do not, as when only one text ends in a newline:
    // getline gives the same lines for both.
    ADD_FAILURE() << name << " differs in its line ends" << renew_hint;
}

void expect_golden_picture(const std::string& name, const RgbPicture& picture) {
    const auto path = golden_path(name);
    if (renewing_golden()) {
        ASSERT_TRUE(write_png(path, picture)) << "cannot write " << path;
        renewed(path);
        return;
    }
    const auto expected = read_png(path);
    ASSERT_TRUE(expected) << path << " is missing or no PNG" << renew_hint;
    // Equal sizes are settled first, since the loop below reads both pictures at the coordinates
    // of one.
    ASSERT_EQ(picture.width, expected->width) << name << renew_hint;
    ASSERT_EQ(picture.height, expected->height) << name << renew_hint;
    int wrong = 0, first_x = 0, first_y = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (picture.at(x, y) == expected->at(x, y)) continue;
            if (wrong++ == 0) first_x = x, first_y = y;
        }
    }
    EXPECT_EQ(wrong, 0) << name << ": pixels differ, the first at " << first_x << "," << first_y << renew_hint;
}

}  // namespace testing_support
