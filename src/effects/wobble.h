#pragma once
// A full-screen sine distortion: each destination pixel is fetched from the
// source at an offset displaced by sine values, and the wave moves 10 degrees
// per frame. Mode 0 shifts rows sideways; any other mode also moves columns up
// and down, with a fixed vertical bend on some passes.
#include <cstdint>

namespace effects {

// `destination` and `source` are 64 KiB pixel windows; every source offset
// wraps within the window. 36 frames per pass; returns early once a key is
// waiting. Each frame is followed by a retrace wait and a present of the
// destination.
void wobble(std::uint8_t* destination, const std::uint8_t* source, std::uint16_t passes, std::uint8_t mode);

// How a frame displaces pixel (x, y) at wave angle a, with S the sine table.
enum class WobbleFormula : std::uint8_t {
    rows,                   // S[y + a]
    rows_columns_and_bend,  // S[y + a] + 320 S[x + a] + 320 S[x + 180]
    rows_and_columns,       // S[y + a] + 320 S[x + a]
};

// One frame at wave angle `angle` (0-350). With `skip_first_pixel`, pixel
// (0, 0) keeps its old value: the frame on which the phase wraps.
void wobble_frame(std::uint8_t* destination, const std::uint8_t* source, std::uint16_t angle, WobbleFormula formula,
                  bool skip_first_pixel);

}  // namespace effects
