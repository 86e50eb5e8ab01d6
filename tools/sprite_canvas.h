#pragma once

// One 16x16 sprite frame being drawn. Shapes are tested at pixel centres, so
// edges stay crisp the way hand-placed pixels are; index 0 is transparent.

#include <array>
#include <cstdint>

#include "tools/pcx/pcx_writer.h"

namespace drowsmere::tools {

inline constexpr int kFrameSize = 16;
inline constexpr int kCellPitch = 17;  // a frame plus the grid line above and left of it

class SpriteFrame {
public:
    std::uint8_t at(int x, int y) const { return pixels_[index_of(x, y)]; }
    void set(int x, int y, std::uint8_t ink) { pixels_[index_of(x, y)] = ink; }

    // For every pixel whose centre (x + 0.5, y + 0.5) is inside the shape,
    // asks `ink` for its colour; an ink of 0 leaves the pixel as it was.
    template <typename Inside, typename Ink>
    void paint(Inside inside, Ink ink) {
        for (int y = 0; y < kFrameSize; ++y) {
            for (int x = 0; x < kFrameSize; ++x) {
                const double px = x + 0.5;
                const double py = y + 0.5;
                if (inside(px, py)) {
                    const std::uint8_t colour = ink(px, py);
                    if (colour != 0) {
                        set(x, y, colour);
                    }
                }
            }
        }
    }

    // Rings the drawing with `ink` on the transparent pixels beside it, so
    // the sprite reads against any background.
    void outline(std::uint8_t ink);

private:
    static std::size_t index_of(int x, int y) { return static_cast<std::size_t>(y * kFrameSize + x); }
    std::array<std::uint8_t, kFrameSize * kFrameSize> pixels_{};
};

// Copies the frame into the sheet cell (column, row), whose first pixel is at
// (column * 17 + 1, row * 17 + 1).
void place_frame(const SpriteFrame& frame, int column, int row, IndexedImage& sheet);

// The one-pixel lines above and left of every cell of a columns x rows grid,
// closed on the right and at the bottom.
void draw_sheet_grid(int columns, int rows, std::uint8_t ink, IndexedImage& sheet);

}  // namespace drowsmere::tools
