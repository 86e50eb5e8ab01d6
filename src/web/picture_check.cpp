/*
 * Checks a file's size and header fields before the show gets it, and returns the first mismatch
 * as text for the person. The length test comes first, so the fixed offsets read afterwards lie
 * inside the file.
 */
#include "web/picture_check.h"

namespace web {
namespace {

constexpr std::size_t header_bytes = 128;
constexpr std::size_t palette_bytes = 769;  // a marker byte, then 256 x RGB

int little_word(std::span<const std::uint8_t> bytes, std::size_t at) { return bytes[at] | bytes[at + 1] << 8; }

}  // namespace

std::string picture_problem(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > largest_picture_bytes) return "too large for a 320x200 PCX picture";
    if (bytes.size() < header_bytes + palette_bytes || bytes[0] != 0x0A) return "not a PCX picture";
    if (bytes[2] != 1 || bytes[3] != 8 || bytes[65] != 1) return "not a 256-colour PCX picture";
    // The header holds the first and last column, both inclusive: 0 and 319 make 320.
    const int width = little_word(bytes, 8) - little_word(bytes, 4) + 1;
    const int height = little_word(bytes, 10) - little_word(bytes, 6) + 1;
    if (width != 320 || height != 200)
        return "a " + std::to_string(width) + "x" + std::to_string(height) + " picture, not 320x200";
    // Looked for from the end, since the compressed pixels before it vary in length.
    if (bytes[bytes.size() - palette_bytes] != 0x0C) return "a PCX picture without its 256-colour palette";
    return {};
}

}  // namespace web
