/*
 * Finishes a drawn frame and lays frames out on a sheet. Grid lines fall on multiples of
 * kCellPitch and frame pixels between them, so placing frames and drawing the grid can happen in
 * either order. The caller keeps the layout within the 320x200 sheet, which fits 18 columns and 11
 * rows.
 */
#include "tools/sprite_canvas.h"

namespace drowsmere::tools {

void SpriteFrame::outline(std::uint8_t ink) {
    // The tests read this copy because freshly inked pixels would otherwise count as filled, and
    // the ink would spread right and down across the frame.
    const SpriteFrame before = *this;
    auto filled = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < kFrameSize && y < kFrameSize && before.at(x, y) != 0;
    };
    for (int y = 0; y < kFrameSize; ++y) {
        for (int x = 0; x < kFrameSize; ++x) {
            if (!filled(x, y) && (filled(x - 1, y) || filled(x + 1, y) || filled(x, y - 1) || filled(x, y + 1))) {
                set(x, y, ink);
            }
        }
    }
}

void place_frame(const SpriteFrame& frame, int column, int row, IndexedImage& sheet) {
    const int left = column * kCellPitch + 1;
    const int top = row * kCellPitch + 1;
    for (int y = 0; y < kFrameSize; ++y) {
        for (int x = 0; x < kFrameSize; ++x) {
            sheet.at(left + x, top + y) = frame.at(x, y);
        }
    }
}

void draw_sheet_grid(int columns, int rows, std::uint8_t ink, IndexedImage& sheet) {
    const int right = columns * kCellPitch;
    const int bottom = rows * kCellPitch;
    for (int column = 0; column <= columns; ++column) {
        for (int y = 0; y <= bottom; ++y) {
            sheet.at(column * kCellPitch, y) = ink;
        }
    }
    for (int row = 0; row <= rows; ++row) {
        for (int x = 0; x <= right; ++x) {
            sheet.at(x, row * kCellPitch) = ink;
        }
    }
}

}  // namespace drowsmere::tools
