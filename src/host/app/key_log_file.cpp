/*
 * Reads a key log whole into memory with a bound on its size, has it parsed, and hands it over
 * only if every step succeeded; otherwise the caller's log is left as it was and one line of text
 * says why.
 */
#include "host/app/key_log_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace host {
namespace {

// Far more keys than a day of typing; a bigger file is not a key log.
constexpr std::uintmax_t largest_key_log = 64u << 20;

}  // namespace

std::string read_key_log_file(const std::filesystem::path& path, pc::KeyLog& log) {
    const std::string name = "--keys-in " + path.string();
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return name + ": is a folder, not a key log";
    if (std::filesystem::is_regular_file(path, error) && std::filesystem::file_size(path, error) > largest_key_log)
        return name + ": too big to be a key log";
    std::ifstream in(path, std::ios::binary);
    if (!in) return name + ": cannot read: " + std::strerror(errno);
    std::string text;
    char chunk[65536];
    // The last read usually comes up short and fails the stream, yet its bytes count: gcount keeps
    // them.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
        // Counted again while reading, as a pipe or device has no file size to check beforehand.
        if (text.size() > largest_key_log) return name + ": too big to be a key log";
    }
    if (in.bad()) return name + ": cannot read: " + std::strerror(errno);
    pc::KeyLogReading reading = pc::parse_key_log(text);
    if (!reading.error.empty()) return name + ": " + reading.error;
    log = std::move(reading.log);
    return {};
}

}  // namespace host
