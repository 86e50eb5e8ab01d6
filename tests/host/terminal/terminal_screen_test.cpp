// The terminal's cell diff: what it sends for a change, and that what it
// sends makes the terminal show the new screen.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "host/terminal/terminal_screen.h"

namespace {

using host::Cell;
using host::CellColour;
using host::CellGrid;
using host::pixel_pair;

// Colours are 0xRRGGBB, the same order in which MiniTerminal puts the three numbers of a colour
// escape back together.
constexpr CellColour red = 0xFF0000, blue = 0x0000FF, white = 0xFFFFFF, black = 0x000000;
constexpr Cell blank{};
// Both colours travel in one escape, the foreground (38) before the background (48). Strings are
// compared byte for byte, so that order is part of what the cases expect.
const std::string sgr_red_on_blue = "\x1b[38;2;255;0;0;48;2;0;0;255m";
const std::string upper = "\u2580", lower = "\u2584", full = "\u2588";

// The first row sets the width, so there must be at least one row, and no row may be longer than
// the first.
CellGrid grid_of(const std::vector<std::vector<Cell>>& rows) {
    CellGrid grid(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()));
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (std::size_t x = 0; x < rows[y].size(); ++x) grid.at(static_cast<int>(x), static_cast<int>(y)) = rows[y][x];
    return grid;
}

TEST(TerminalScreen, SendsOnlyWhatChangedWithTheFewestEscapes) {
    const Cell rb = pixel_pair(red, blue);
    struct Case {
        const char* name;
        std::optional<CellGrid> before;  // what the terminal shows (none: nothing known)
        bool forget;                     // the screen was lost in between (a mode change)
        CellGrid after;
        std::string expected;
    };
    // Each expected string that is not empty starts and ends with a reset, so no colour carries
    // over into the next update. Escapes count positions from 1, row first: the cell at x 2, y 1
    // is reached by "\x1b[2;3H", and a column of 1 is left out, as in "\x1b[1H". A half block is
    // three bytes of UTF-8 and so is "\x1b[C", so one unchanged cell in the current colours is
    // written again, while nine blank cells are passed with the four bytes of "\x1b[9C".
    const std::vector<Case> cases = {
        {"nothing changed", grid_of({{rb, blank}}), false, grid_of({{rb, blank}}), ""},
        {"one cell: a jump there, both colours, the block", grid_of({{blank, blank, blank}, {blank, blank, blank}}), false,
         grid_of({{blank, blank, blank}, {blank, blank, rb}}), "\x1b[0m\x1b[2;3H" + sgr_red_on_blue + upper + "\x1b[0m"},
        {"the same colours again: no escape", grid_of({{blank, blank}}), false, grid_of({{rb, rb}}),
         "\x1b[0m\x1b[1H" + sgr_red_on_blue + upper + upper + "\x1b[0m"},
        {"colours swapped: a lower half block instead", grid_of({{blank, blank}}), false,
         grid_of({{rb, pixel_pair(blue, red)}}), "\x1b[0m\x1b[1H" + sgr_red_on_blue + upper + lower + "\x1b[0m"},
        {"two equal pixels in the background colour: a space", grid_of({{blank, blank}}), false,
         grid_of({{rb, pixel_pair(blue, blue)}}), "\x1b[0m\x1b[1H" + sgr_red_on_blue + upper + " \x1b[0m"},
        {"two equal pixels in the foreground colour: a full block", grid_of({{blank, blank}}), false,
         grid_of({{rb, pixel_pair(red, red)}}), "\x1b[0m\x1b[1H" + sgr_red_on_blue + upper + full + "\x1b[0m"},
        {"only the colour that differs is set", grid_of({{blank, blank}}), false,
         grid_of({{rb, pixel_pair(white, blue)}}), "\x1b[0m\x1b[1H" + sgr_red_on_blue + upper + "\x1b[38;2;255;255;255m" + upper + "\x1b[0m"},
        {"a long unchanged run is jumped over", grid_of({std::vector<Cell>(12, blank)}), false,
         grid_of({{rb, blank, blank, blank, blank, blank, blank, blank, blank, blank, rb, blank}}),
         "\x1b[0m\x1b[1H" + sgr_red_on_blue + upper + "\x1b[9C" + upper + "\x1b[0m"},
        {"a short unchanged run that costs no more is written again", grid_of({{blank, rb, blank}}), false,
         grid_of({{rb, rb, rb}}), "\x1b[0m\x1b[1H" + sgr_red_on_blue + upper + upper + upper + "\x1b[0m"},
        {"a short run in other colours is jumped over", grid_of({{blank, blank, blank}}), false,
         grid_of({{rb, blank, rb}}), "\x1b[0m\x1b[1H" + sgr_red_on_blue + upper + "\x1b[C" + upper + "\x1b[0m"},
        {"a cell back to the terminal's own colours", grid_of({{rb}}), false, grid_of({{blank}}), "\x1b[0m\x1b[1H \x1b[0m"},
        {"text: the colours once, a space needs only its background", grid_of({{blank, blank, blank}}), false,
         grid_of({{Cell{U'A', white, black}, Cell{U'B', white, black}, Cell{U' ', red, black}}}),
         "\x1b[0m\x1b[1H\x1b[38;2;255;255;255;48;2;0;0;0mAB \x1b[0m"},
        {"nothing known yet: cleared, then everything that is not blank", std::nullopt, false,
         grid_of({{blank, rb}}), "\x1b[0m\x1b[2J\x1b[0m\x1b[1;2H" + sgr_red_on_blue + upper + "\x1b[0m"},
        {"a resize redraws all", grid_of({{rb, rb}}), false, grid_of({{rb, rb, blank}}),
         "\x1b[0m\x1b[2J\x1b[0m\x1b[1H" + sgr_red_on_blue + upper + upper + "\x1b[0m"},
        {"a mode change redraws all, the unchanged cells too", grid_of({{rb, blank}}), true, grid_of({{rb, blank}}),
         "\x1b[0m\x1b[2J\x1b[0m\x1b[1H" + sgr_red_on_blue + upper + "\x1b[0m"},
    };
    for (const Case& c : cases) {
        host::TerminalScreen screen;
        // The bytes of this first update are dropped; it is there to make the screen remember
        // `before`. Without it the update under test would start from nothing known and clear
        // first.
        if (c.before) screen.update(*c.before);
        if (c.forget) screen.forget();
        EXPECT_EQ(screen.update(c.after), c.expected) << c.name;
    }
}

// A terminal as far as the diff drives it: cursor jumps, colours, and one
// glyph a cell. Each cell is kept as what it shows: the colour of its top
// and of its bottom half, and the character.
class MiniTerminal {
public:
    // Cells start with an empty glyph, which look_of never returns, so a cell that was neither
    // cleared nor written cannot pass for a blank one.
    MiniTerminal(int columns, int rows) : columns_(columns), rows_(rows), cells_(static_cast<std::size_t>(columns * rows)) {}

    // Splits the bytes into escapes, handed to control, and single UTF-8 characters, handed to
    // put. Cursor, colours and cells last from call to call, so each update acts on what the
    // earlier ones left. The ASSERT macros return without a value, so this method, control and put
    // have to stay void.
    void feed(const std::string& bytes) {
        for (std::size_t i = 0; i < bytes.size();) {
            if (bytes[i] == '\x1b') {
                ASSERT_LT(i + 1, bytes.size());
                ASSERT_EQ(bytes[i + 1], '[');
                // The parameters run up to the first letter: for "\x1b[2;3H" control gets "2;3"
                // and 'H'.
                std::size_t end = i + 2;
                while (end < bytes.size() && !std::isalpha(static_cast<unsigned char>(bytes[end]))) ++end;
                ASSERT_LT(end, bytes.size());
                control(bytes.substr(i + 2, end - i - 2), bytes[end]);
                i = end + 1;
                continue;
            }
            const unsigned char lead = static_cast<unsigned char>(bytes[i]);
            // The lead byte gives the length: the block glyphs begin with 0xE2, which is below
            // 0xF0, so they take three bytes.
            const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            put(bytes.substr(i, length));
            i += length;
        }
    }

    // Different ways to draw one picture compare equal here: an upper half block in blue on red
    // and a lower one in red on blue both have blue on top and red below.
    struct Look {
        std::string glyph;
        CellColour top, bottom;
        friend bool operator==(const Look&, const Look&) = default;
    };
    Look at(int column, int row) const { return cells_[static_cast<std::size_t>(row * columns_ + column)]; }

    // What a grid cell should look like once shown. A space shows its background alone, so its
    // foreground does not take part in the comparison.
    static Look look_of(const Cell& cell) {
        if (cell.glyph == host::upper_half_block) return {"block", cell.fg, cell.bg};
        if (cell.glyph == U' ') return {"block", cell.bg, cell.bg};
        // The cast keeps one byte, so text has to be ASCII to equal what put stores; the random
        // test uses 'a' to 'z'.
        return {std::string(1, static_cast<char>(cell.glyph)), cell.fg, cell.bg};
    }

private:
    void control(const std::string& parameters, char final_byte) {
        std::vector<int> values;
        std::size_t start = 0;
        // With <= an empty parameter string still gets one turn and yields 0, so values[0] exists
        // in every case below.
        while (start <= parameters.size()) {
            const std::size_t end = std::min(parameters.find(';', start), parameters.size());
            values.push_back(end > start ? std::stoi(parameters.substr(start, end - start)) : 0);
            start = end + 1;
        }
        switch (final_byte) {
            case 'H':
                // Parameters count from 1 and the members from 0, with 0 or nothing meaning 1:
                // "2;3" gives row_ 1 and column_ 2.
                row_ = std::max(values[0], 1) - 1;
                column_ = values.size() > 1 ? std::max(values[1], 1) - 1 : 0;
                break;
            case 'C': column_ += std::max(values[0], 1); break;
            case 'J':
                ASSERT_EQ(values[0], 2);
                // A clear paints with the background in force, so one sent without a reset before
                // it could leave the blank cells coloured.
                for (Look& cell : cells_) cell = {"block", bg_, bg_};
                break;
            case 'm':
                for (std::size_t i = 0; i < values.size(); ++i) {
                    const int v = values[i];
                    if (v == 0) fg_ = bg_ = host::default_colour;
                    else if (v == 39) fg_ = host::default_colour;
                    else if (v == 49) bg_ = host::default_colour;
                    else if (v == 38 || v == 48) {
                        ASSERT_LT(i + 4, values.size());
                        ASSERT_EQ(values[i + 1], 2);
                        const CellColour c = (values[i + 2] << 16) | (values[i + 3] << 8) | values[i + 4];
                        (v == 38 ? fg_ : bg_) = c;
                        // Steps over the four values just used; the loop's own ++i then reaches
                        // the next attribute. In "38;2;255;0;0;48;2;0;0;255" i goes from 0 to 4,
                        // then to 5, the 48.
                        i += 4;
                    } else FAIL() << "unexpected SGR " << v;
                }
                break;
            default: FAIL() << "unexpected control " << final_byte;
        }
    }

    void put(const std::string& glyph) {
        // There is no wrapping to the next row. After the last cell column_ equals columns_, which
        // is fine until another glyph is written there.
        ASSERT_LT(column_, columns_) << "written past the last column";
        ASSERT_LT(row_, rows_);
        Look& cell = cells_[static_cast<std::size_t>(row_ * columns_ + column_)];
        if (glyph == " ") cell = {"block", bg_, bg_};
        else if (glyph == "\u2580") cell = {"block", fg_, bg_};
        else if (glyph == "\u2584") cell = {"block", bg_, fg_};
        else if (glyph == "\u2588") cell = {"block", fg_, fg_};
        else cell = {glyph, fg_, bg_};
        ++column_;
    }

    int columns_, rows_;
    std::vector<Look> cells_;
    int column_ = 0, row_ = 0;
    CellColour fg_ = host::default_colour, bg_ = host::default_colour;
};

TEST(TerminalScreen, WhatItSendsMakesTheTerminalShowEachNewScreen) {
    // Few colours, so that runs, swaps and repeats all occur.
    const std::vector<CellColour> colours = {red, blue, white, black, host::default_colour};
    // The seed is fixed, so a failing step comes back when the same build runs again.
    std::mt19937 random(7);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    for (const auto& [columns, rows] : std::vector<std::pair<int, int>>{{1, 1}, {7, 3}, {30, 8}}) {
        MiniTerminal terminal(columns, rows);
        host::TerminalScreen screen;
        // Grid, screen and terminal all live through the 60 steps, so each update starts from the
        // picture of the step before.
        CellGrid grid(columns, rows);
        for (int step = 0; step < 60; ++step) {
            // Change a share of the cells; sometimes most, sometimes a few.
            const std::size_t changes = 1 + pick(static_cast<std::size_t>(columns * rows));
            // A cell may be picked twice or be given what it already held, so `changes` is an
            // upper limit on how many differ.
            for (std::size_t i = 0; i < changes; ++i) {
                Cell& cell = grid.at(static_cast<int>(pick(static_cast<std::size_t>(columns))),
                                     static_cast<int>(pick(static_cast<std::size_t>(rows))));
                const CellColour a = colours[pick(colours.size())], b = colours[pick(colours.size())];
                switch (pick(3)) {
                    case 0: cell = pixel_pair(a, b); break;
                    case 1: cell = Cell{U' ', a, b}; break;
                    default: cell = Cell{static_cast<char32_t>('a' + pick(26)), a, b}; break;
                }
            }
            // True at steps 24 and 49. The terminal still holds the old picture then, so the
            // redraw must leave none of it behind.
            if (step % 25 == 24) screen.forget();
            terminal.feed(screen.update(grid));
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < columns; ++x)
                    ASSERT_EQ(terminal.at(x, y), MiniTerminal::look_of(grid.at(x, y)))
                        << columns << "x" << rows << " step " << step << " cell " << x << "," << y;
        }
    }
}

}  // namespace
