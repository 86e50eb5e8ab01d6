#pragma once
// Mode 13h in character cells: the picture scaled (by libswscale) to two
// pixels a cell, each cell an upper-half block with the top pixel's colour in
// front and the bottom one's behind. Every half shows its own colour, so the
// picture keeps sharp edges and exact colours where a cell of symbols would
// blend two; and scaling is a fraction of a millisecond, where chafa's
// symbol matching takes tens. The scaler is kept from one picture to the next.
#include <cstdint>
#include <span>
#include <vector>

#include "host/terminal/terminal_cells.h"
#include "host/terminal/terminal_picture.h"
#include "monitor/frame_image.h"
#include "pc/dac.h"

struct SwsContext;

namespace host {

class CellPicture {
public:
    CellPicture() = default;
    ~CellPicture();
    CellPicture(const CellPicture&) = delete;
    CellPicture& operator=(const CellPicture&) = delete;

    // Draws the 320x200 picture `pixels` (palette indices) into `area` of `grid`.
    void draw(std::span<const std::uint8_t> pixels, const std::array<Rgb8, 256>& palette, const CellArea& area,
              CellGrid& grid);

private:
    SwsContext* scaler_ = nullptr;
    std::vector<std::uint8_t> rgb_, scaled_;
};

}  // namespace host
