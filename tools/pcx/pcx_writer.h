#pragma once

// Writes full-screen mode-13h pictures in the PCX layout our picture reader
// takes: 8-bit indexed, one plane, run-length coded, 256-colour palette
// appended after a marker byte.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace drowsmere::tools {

inline constexpr int kPcxWidth = 320;
inline constexpr int kPcxHeight = 200;
inline constexpr std::size_t kPcxPixelCount = std::size_t{kPcxWidth} * kPcxHeight;
inline constexpr std::size_t kPcxHeaderSize = 128;
inline constexpr std::uint8_t kPcxPaletteMarker = 12;
inline constexpr std::size_t kPcxPaletteSize = 768;

// A run header is 192 + count; the count field tops out at 63.
inline constexpr std::uint8_t kPcxRunFlag = 192;
inline constexpr int kPcxLongestRun = 63;

// One VGA DAC entry: each component 0..63.
struct Rgb6 {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb6&, const Rgb6&) = default;
};
using Palette = std::array<Rgb6, 256>;

// Row-major 320x200 indexed picture, kept on the heap (64 KB is a lot of stack).
class IndexedImage {
public:
    IndexedImage() : pixels_(kPcxPixelCount, 0) {}

    std::uint8_t& at(int x, int y) { return pixels_[index_of(x, y)]; }
    std::uint8_t at(int x, int y) const { return pixels_[index_of(x, y)]; }

    std::span<const std::uint8_t, kPcxPixelCount> pixels() const {
        return std::span<const std::uint8_t, kPcxPixelCount>(pixels_.data(), kPcxPixelCount);
    }
    std::span<std::uint8_t, kPcxPixelCount> pixels() {
        return std::span<std::uint8_t, kPcxPixelCount>(pixels_.data(), kPcxPixelCount);
    }

private:
    static std::size_t index_of(int x, int y) {
        return static_cast<std::size_t>(y) * kPcxWidth + static_cast<std::size_t>(x);
    }
    std::vector<std::uint8_t> pixels_;
};

// The reader keeps the top six bits of each stored byte, so the low two bits
// repeat the high ones: 63 becomes 255 and 0 stays 0. Values above 63 clamp.
std::uint8_t expand_dac_component(std::uint8_t six_bit);

// Encodes one row on its own, so a run never reaches into the next row.
std::vector<std::uint8_t> encode_pcx_row(std::span<const std::uint8_t> row);

// The complete file image: header, coded rows, marker, palette.
std::vector<std::uint8_t> encode_pcx(std::span<const std::uint8_t, kPcxPixelCount> pixels,
                                     const Palette& palette);

// False when the file cannot be created or fully written.
bool write_pcx(const std::filesystem::path& path,
               std::span<const std::uint8_t, kPcxPixelCount> pixels, const Palette& palette);

}  // namespace drowsmere::tools
