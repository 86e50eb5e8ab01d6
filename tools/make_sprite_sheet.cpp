// Draws the toolkit's sprite sheet: 16x16 frames in 17-pixel cells on a
// visible grid, written as a 320x200 PCX picture.
//   row 0: a coin spinning, row 1: the ship turning, row 2: items.

#include <cstdio>

#include "tools/pcx/pcx_writer.h"
#include "tools/sprite_art.h"
#include "tools/sprite_canvas.h"

namespace {

using namespace drowsmere::tools;

// As many whole cells as fit the 320x200 sheet.
constexpr int kGridColumns = kPcxWidth / kCellPitch;
constexpr int kGridRows = kPcxHeight / kCellPitch;

IndexedImage draw_sheet() {
    IndexedImage sheet;
    draw_sheet_grid(kGridColumns, kGridRows, kGridGray, sheet);
    for (int i = 0; i < kCoinFrames; ++i) {
        place_frame(coin_frame(i), i, 0, sheet);
    }
    for (int i = 0; i < kShipFrames; ++i) {
        place_frame(ship_frame(i), i, 1, sheet);
    }
    for (int i = 0; i < kItemFrames; ++i) {
        place_frame(item_frame(i), i, 2, sheet);
    }
    return sheet;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.pcx\n", argv[0]);
        return 2;
    }
    if (!write_pcx(argv[1], draw_sheet().pixels(), make_sprite_palette())) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
