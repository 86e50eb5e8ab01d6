/*
 * Turns the difference between two cell grids into one short string of terminal escapes. update()
 * walks the new grid row by row, left to right, and hands each changed cell to a Writer, which
 * tracks the cursor and the colours its own output leaves behind. For each cell the Writer first
 * moves, then writes the cheapest of the equivalent forms that choices_for() offers. The length
 * and cost helpers have to count the bytes the append functions write; if the two drift apart, the
 * output still shows the same picture but is no longer the shortest choice.
 */
#include "host/terminal/terminal_screen.h"

#include <array>
#include <span>

namespace host {
namespace {

int digits(int value) { return value >= 100 ? 3 : value >= 10 ? 2 : 1; }

// One way to write a cell: a glyph and the colours it needs. A space shows
// no foreground and a full block no background, so those are left as they are.
struct Choice {
    char32_t glyph;
    CellColour fg, bg;
    bool fg_shows = true, bg_shows = true;
};

// The cell, and for pictures its look-alikes: a lower half block with the
// colours swapped, and for two equal pixels a space or a full block, so that
// a colour already set can be used again.
int choices_for(const Cell& cell, std::array<Choice, 3>& out) {
    if (cell.glyph == U' ') {
        out[0] = {U' ', cell.fg, cell.bg, false, true};
        return 1;
    }
    if (cell.glyph == full_block) {
        out[0] = {full_block, cell.fg, cell.bg, true, false};
        return 1;
    }
    if (cell.glyph == upper_half_block) {
        // Equal pixels need just one colour. With default colours set and both pixels palette
        // colour 1, the space costs 6 bytes (a 5-byte escape and the space) and the full block 8;
        // if that colour is already the foreground, the block costs 3 and wins.
        if (cell.fg == cell.bg) {
            out[0] = {U' ', cell.fg, cell.bg, false, true};
            out[1] = {full_block, cell.fg, cell.bg, true, false};
            return 2;
        }
        out[0] = {upper_half_block, cell.fg, cell.bg};
        // When the colours now set are this cell's two the other way round, this form needs no
        // colour escape at all.
        out[1] = {lower_half_block, cell.bg, cell.fg};
        return 2;
    }
    out[0] = {cell.glyph, cell.fg, cell.bg};
    return 1;
}

int utf8_length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// The ranges are those of utf8_length() and must change together with them. U+2588 falls in the
// third and gives E2 96 88.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// For plain RGB values: 0x123456 splits into 0x12, 0x34 and 0x56. The callers deal with the
// default and the indexed colours first.
int red_of(CellColour c) { return (c >> 16) & 0xFF; }
int green_of(CellColour c) { return (c >> 8) & 0xFF; }
int blue_of(CellColour c) { return c & 0xFF; }

// "39" / "49"; for the palette's first 16 "30"-"37" / "40"-"47" and
// "90"-"97" / "100"-"107", for the rest "38;5;N" / "48;5;N"; or
// "38;2;R;G;B" / "48;2;R;G;B".
int colour_parameter_length(CellColour c, bool foreground) {
    if (c == default_colour) return 2;
    if (is_indexed(c)) {
        const int index = palette_index(c);
        if (index < 8) return 2;
        if (index < 16) return foreground ? 2 : 3;
        return 5 + digits(index);
    }
    // For 255, 128, 0 this is 5 + 3 + 1 + 3 + 1 + 1 = 14, the length of "38;2;255;128;0".
    return 5 + digits(red_of(c)) + 1 + digits(green_of(c)) + 1 + digits(blue_of(c));
}

void append_colour_parameter(std::string& out, CellColour c, bool foreground) {
    if (c == default_colour) {
        out += foreground ? "39" : "49";
        return;
    }
    if (is_indexed(c)) {
        // Index 9 gives 90 + 9 - 8 = 91 as foreground and 101 as background, which is why the
        // length differs between the two.
        const int index = palette_index(c);
        if (index < 8)
            out += std::to_string((foreground ? 30 : 40) + index);
        else if (index < 16)
            out += std::to_string((foreground ? 90 : 100) + index - 8);
        else
            out += (foreground ? "38;5;" : "48;5;") + std::to_string(index);
        return;
    }
    out += foreground ? "38;2;" : "48;2;";
    out += std::to_string(red_of(c));
    out += ';';
    out += std::to_string(green_of(c));
    out += ';';
    out += std::to_string(blue_of(c));
}

// The terminal as the escapes written so far leave it.
class Writer {
public:
    Writer(std::string& out, int columns) : out_(out), columns_(columns) {}

    // Written since a reset, every cell of `row` from `column` on is new.
    void reset() {
        // Brings the terminal to the state that fg_ and bg_ then record; colour costs are wrong
        // while the two disagree.
        out_ += "\x1b[0m";
        fg_ = bg_ = default_colour;
    }

    void cell(int column, int row, const Cell& cell, std::span<const Cell> row_cells) {
        move_to(column, row, row_cells);
        put(cell);
    }

private:
    int colour_cost(const Choice& c) const {
        const bool fg = c.fg_shows && c.fg != fg_, bg = c.bg_shows && c.bg != bg_;
        if (!fg && !bg) return 0;
        // The 3 is for ESC, "[" and "m", the last 1 for the ";" between two parameters. Palette
        // colour 200 as foreground alone costs 3 + 8 = 11.
        return 3 + (fg ? colour_parameter_length(c.fg, true) : 0) + (bg ? colour_parameter_length(c.bg, false) : 0) + (fg && bg ? 1 : 0);
    }

    Choice best(const Cell& cell, int* cost = nullptr) const {
        std::array<Choice, 3> choices{};
        const int n = choices_for(cell, choices);
        int best_index = 0, best_cost = 0;
        for (int i = 0; i < n; ++i) {
            const int c = colour_cost(choices[static_cast<std::size_t>(i)]) + utf8_length(choices[static_cast<std::size_t>(i)].glyph);
            // On a tie the earlier choice stays, so the order in choices_for() decides.
            if (i == 0 || c < best_cost) best_index = i, best_cost = c;
        }
        if (cost) *cost = best_cost;
        return choices[static_cast<std::size_t>(best_index)];
    }

    void put(const Cell& cell) {
        const Choice c = best(cell);
        const bool fg = c.fg_shows && c.fg != fg_, bg = c.bg_shows && c.bg != bg_;
        if (fg || bg) {
            out_ += "\x1b[";
            if (fg) append_colour_parameter(out_, c.fg, true);
            if (fg && bg) out_ += ';';
            if (bg) append_colour_parameter(out_, c.bg, false);
            out_ += 'm';
            // A colour the glyph does not show is neither written nor recorded, so fg_ and bg_
            // stay what the terminal really has.
            if (fg) fg_ = c.fg;
            if (bg) bg_ = c.bg;
        }
        append_utf8(out_, c.glyph);
        // Past the last column the terminal waits to wrap; only a jump is sure then.
        if (++cursor_column_ >= columns_) cursor_row_ = -1;
    }

    // What writing the unchanged cells from the cursor up to `column` again
    // would cost, or -1 when a jump is surely cheaper.
    int rewrite_cost(int column, std::span<const Cell> row_cells) {
        // move_to() counts at most 3 + 3 = 6 bytes for a jump and a rewritten cell takes at least
        // one, so seven cells or more cannot win.
        constexpr int longest_rewrite = 6;
        if (column - cursor_column_ > longest_rewrite) return -1;
        // Each cell's cost depends on the colours the one before it left, so the loop plays
        // put()'s changes through on fg_ and bg_ without writing, and they are put back
        // afterwards.
        const CellColour fg = fg_, bg = bg_;
        int total = 0;
        for (int x = cursor_column_; x < column; ++x) {
            int cost = 0;
            const Choice c = best(row_cells[static_cast<std::size_t>(x)], &cost);
            total += cost;
            if (c.fg_shows) fg_ = c.fg;
            if (c.bg_shows) bg_ = c.bg;
        }
        fg_ = fg, bg_ = bg;
        return total;
    }

    void move_to(int column, int row, std::span<const Cell> row_cells) {
        if (row == cursor_row_ && column == cursor_column_) return;
        if (row == cursor_row_ && column > cursor_column_) {
            const int gap = column - cursor_column_;
            const int jump_cost = 3 + (gap > 1 ? digits(gap) : 0);
            const int rewrite = rewrite_cost(column, row_cells);
            // Over a gap of 2 the jump takes 4 bytes, while two ASCII cells in the colours already
            // set take 2 and are written again. put() moves the cursor along, so nothing is left
            // to record before the return.
            if (rewrite >= 0 && rewrite <= jump_cost) {
                for (int x = cursor_column_; x < column; ++x) put(row_cells[static_cast<std::size_t>(x)]);
                return;
            }
            out_ += "\x1b[";
            if (gap > 1) out_ += std::to_string(gap);
            out_ += 'C';
        } else {
            out_ += "\x1b[";
            out_ += std::to_string(row + 1);
            // Positions count from 1 and a column left out means 1: row 4, column 0 becomes "5H"
            // after the introducer.
            if (column > 0) {
                out_ += ';';
                out_ += std::to_string(column + 1);
            }
            out_ += 'H';
        }
        cursor_row_ = row;
        cursor_column_ = column;
    }

    std::string& out_;
    int columns_;
    int cursor_column_ = 0, cursor_row_ = -1;  // -1: not known
    CellColour fg_ = default_colour, bg_ = default_colour;
};

}  // namespace

std::string TerminalScreen::update(const CellGrid& next) {
    std::string out;
    const bool whole = !known_ || next.columns() != shown_.columns() || next.rows() != shown_.rows();
    if (whole) {
        // The colours are reset before the clear because many terminals erase with the current
        // background.
        out = "\x1b[0m\x1b[2J";
        // A fresh grid stands for the cleared screen, so cells equal to its initial ones are
        // skipped below.
        shown_ = CellGrid(next.columns(), next.rows());
    }
    Writer writer(out, next.columns());
    bool started = false;
    for (int row = 0; row < next.rows(); ++row) {
        // Relies on the cells of a row lying side by side in the grid.
        const std::span<const Cell> row_cells(&next.at(0, row), static_cast<std::size_t>(next.columns()));
        for (int column = 0; column < next.columns(); ++column) {
            const Cell& cell = next.at(column, row);
            if (cell == shown_.at(column, row)) continue;
            // The reset waits for the first changed cell, so an unchanged grid of the same size
            // returns an empty string.
            if (!started) {
                writer.reset();
                started = true;
            }
            writer.cell(column, row, cell, row_cells);
        }
    }
    // Leaves default colours for whatever is written next. The following update starts a new
    // Writer with an unknown cursor, so other output in between may move it.
    if (started) out += "\x1b[0m";
    shown_ = next;
    known_ = true;
    return out;
}

}  // namespace host
