#pragma once
// A scan-out as an indexed picture: mode 13h as its 320x200 pixels, text mode
// as the 720x400 dots a VGA monitor showed (80x25 cells of 9x16, our own
// font), both with the colours the monitor showed.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "pc/display.h"

namespace host {

inline constexpr int frame_text_width = 720;
inline constexpr int frame_text_height = 400;

struct Rgb8 {
    std::uint8_t red, green, blue;
    friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

// The 8-bit value a 6-bit DAC component shows as: its bits repeated, so 0 -> 0 and 63 -> 255.
constexpr std::uint8_t expand_component(std::uint8_t c) { return static_cast<std::uint8_t>((c << 2) | (c >> 4)); }

std::array<Rgb8, 256> expand_palette(const pc::Palette& palette);

// The palette as 0x00RRGGBB pixels, the window's format.
std::array<std::uint32_t, 256> xrgb_palette(const std::array<Rgb8, 256>& palette);

// Mode 13h's 320x200 indices as packed 8-bit RGB, 3 bytes a pixel, into `rgb`
// (resized to fit); `pixels` holds at least 64,000 bytes.
void packed_rgb(std::span<const std::uint8_t> pixels, const std::array<Rgb8, 256>& palette, std::vector<std::uint8_t>& rgb);

struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // row-major, one palette index each
    std::array<Rgb8, 256> palette{};
};

IndexedImage frame_image(const pc::ScanOut& frame);

// The picture as 8-bit RGBA, 4 bytes a pixel and opaque, into `rgba` (resized
// to fit): what a browser's canvas takes.
void rgba_pixels(const IndexedImage& image, std::vector<std::uint8_t>& rgba);

}  // namespace host
