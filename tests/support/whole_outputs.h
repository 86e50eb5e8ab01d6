#pragma once
// What each output of a run looks like when it is whole, read back as a user's
// tools would.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/command_run.h"
#include "support/gif_decoded.h"

namespace whole_outputs {

inline std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline bool is_whole_png(const std::filesystem::path& path) {
    const std::string bytes = slurp(path);
    return bytes.rfind("\x89PNG\r\n\x1A\n", 0) == 0 && bytes.size() > 12 &&
           bytes.compare(bytes.size() - 8, 4, "IEND") == 0;
}

// The header, then one row per picture that is there, the last the
// credits' (text mode); nothing else between them.
inline bool is_whole_index(const std::filesystem::path& path) {
    const auto rows = testing_support::read_csv(path);
    if (rows.size() < 2 || rows[0] != std::vector<std::string>{"file", "retrace", "time_ms", "mode"}) return false;
    for (std::size_t i = 1; i < rows.size(); ++i)
        if (rows[i].size() != 4 || !std::filesystem::is_regular_file(path.parent_path() / rows[i][0])) return false;
    return rows.back()[3] == "03h";
}

// The working files left in `folder` (NAME.XXXXXX.partial, of whatever output).
inline std::vector<std::filesystem::path> working_files_in(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == ".partial") found.push_back(it->path());
    return found;
}

inline bool is_whole_gif(const std::filesystem::path& path) {
    const std::string bytes = slurp(path);
    if (bytes.rfind("GIF89a", 0) != 0 || bytes.back() != ';') return false;
    return gif_testing::decode_gif(path).frames.size() > 1;
}

}  // namespace whole_outputs
