#pragma once
// Whether a file someone gives the page is a picture the show can play: a
// PCX of 320x200 pixels, 8 bits each, run-length encoded, with its 256-colour
// palette at the end. The show itself loads whatever it is given; the page
// answers a file that is something else before the show starts with it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace web {

// No PCX of 320x200 pixels needs more: every pixel as a two-byte run, the
// header and the palette.
inline constexpr std::size_t largest_picture_bytes = 128 + 2 * 320 * 200 + 769;

// Empty when `bytes` is such a picture; otherwise why not, in a few words.
std::string picture_problem(std::span<const std::uint8_t> bytes);

}  // namespace web
