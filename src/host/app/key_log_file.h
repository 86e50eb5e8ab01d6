#pragma once
// A key log on disk: read whole before the run, written whole after it.
#include <filesystem>
#include <string>

#include "pc/key_log.h"

namespace host {

// Empty, with `log` filled, when `path` holds a good key log; otherwise the
// one line that says why not (naming the line where it went wrong).
std::string read_key_log_file(const std::filesystem::path& path, pc::KeyLog& log);

}  // namespace host
