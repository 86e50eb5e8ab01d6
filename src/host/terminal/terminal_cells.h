#pragma once
// A terminal's screen as cells: what each character cell shows, in colours of
// 24 bits, of the terminal's palette, or the terminal's own default. Pictures are upper-half blocks, each
// cell two pixels stacked: the top one in the foreground colour, the bottom
// one in the background colour.
#include <cstdint>
#include <vector>

namespace host {

// 0xRRGGBB, an index of the terminal's palette (indexed_colour), or the
// terminal's default colour (its own background, say).
using CellColour = std::int32_t;
inline constexpr CellColour default_colour = -1;
constexpr CellColour rgb_colour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return static_cast<CellColour>((std::uint32_t{red} << 16) | (std::uint32_t{green} << 8) | blue);
}
inline constexpr CellColour palette_flag = 0x1000000;
constexpr CellColour indexed_colour(std::uint8_t index) { return palette_flag | index; }
constexpr bool is_indexed(CellColour colour) { return colour >= 0 && (colour & palette_flag) != 0; }
constexpr std::uint8_t palette_index(CellColour colour) { return static_cast<std::uint8_t>(colour & 0xFF); }

inline constexpr char32_t upper_half_block = U'\u2580';
inline constexpr char32_t lower_half_block = U'\u2584';
inline constexpr char32_t full_block = U'\u2588';

struct Cell {
    char32_t glyph = U' ';
    CellColour fg = default_colour;
    CellColour bg = default_colour;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// Two stacked pixels of a picture.
constexpr Cell pixel_pair(CellColour top, CellColour bottom) { return {upper_half_block, top, bottom}; }

class CellGrid {
public:
    CellGrid() = default;
    // All blank: spaces in the terminal's default colours.
    CellGrid(int columns, int rows)
        : columns_(columns), rows_(rows), cells_(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows)) {}

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    Cell& at(int column, int row) { return cells_[index(column, row)]; }
    const Cell& at(int column, int row) const { return cells_[index(column, row)]; }
    friend bool operator==(const CellGrid&, const CellGrid&) = default;

private:
    std::size_t index(int column, int row) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column);
    }
    int columns_ = 0, rows_ = 0;
    std::vector<Cell> cells_;
};

}  // namespace host
