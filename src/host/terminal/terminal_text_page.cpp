/*
 * Converts a PC text page, stored as pairs of character code and attribute, into coloured cells in
 * the middle of a grid. Cells outside that area are left as they were, and a page that is too
 * short changes nothing.
 */
#include "host/terminal/terminal_text_page.h"

#include <algorithm>

#include "monitor/frame_image.h"
#include "host/terminal/terminal_code_page.h"
#include "pc/video_card.h"

namespace host {

void text_page_cells(std::span<const std::uint8_t> page, const pc::Palette& dac, CellGrid& grid) {
    if (page.size() < pc::text_page_bytes) return;
    const std::array<Rgb8, 256> palette = expand_palette(dac);
    auto colour = [&](int index) {
        const Rgb8 c = palette[static_cast<std::size_t>(index)];
        return rgb_colour(c.red, c.green, c.blue);
    };
    const int rows = std::min(pc::text_rows, grid.rows());
    const int columns = std::min(pc::text_columns, grid.columns());
    // A 100x30 grid gets the page at column 10, row 2; a smaller grid keeps the page's top left
    // part.
    const int top = (grid.rows() - rows) / 2, left = (grid.columns() - columns) / 2;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            const std::size_t at = static_cast<std::size_t>(row * pc::text_columns + column) * 2;
            const std::uint8_t code = page[at], attribute = page[at + 1];
            // Attribute 0x9E gives foreground 14 and background 1, as the top bit is masked off.
            grid.at(left + column, top + row) = {code_page_glyph(code), colour(attribute & 0x0F), colour((attribute >> 4) & 0x07)};
        }
}

}  // namespace host
