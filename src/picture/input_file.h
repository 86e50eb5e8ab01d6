#pragma once
// The input picture's bytes, read whole: decoders then see a bounded buffer,
// and a file that changes while it is read cannot change what was checked.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace drowsmere::picture {

// No photo is near this: anything larger is refused before it is read.
inline constexpr std::uintmax_t largest_input_bytes = 256ULL << 20;

// Throws BadPicture: cannot be read, not a regular file, too large.
std::vector<std::uint8_t> read_input_file(const std::filesystem::path& path);

}  // namespace drowsmere::picture
