// What the terminal front end chooses and draws, without a terminal.
#include <gtest/gtest.h>

#include <set>

#include "host/terminal/terminal_byte_budget.h"
#include "host/terminal/terminal_cell_picture.h"
#include "host/terminal/terminal_picture.h"
#include "host/terminal/terminal_text_page.h"
#include "pc/video_card.h"

namespace {

using host::Cell;
using host::CellArea;
using host::CellGrid;
using host::PixelMode;
using host::TerminalGraphics;
using host::TerminalSize;

TEST(TerminalPixelMode, UsesTerminalGraphicsOnlyWhereTheTerminalSurelyHasThem) {
    // The fields are columns, rows, and the width and height in pixels: here cells of 10x20. Zero
    // pixels mean that the terminal did not tell.
    const TerminalSize with_pixels{100, 30, 1000, 600};
    const TerminalSize without_pixels{100, 30, 0, 0};
    // A terminal that claims cells of 32,767 pixels, and one of 16,000 pixels
    // across 160 cells (a picture 13,300 pixels wide).
    const TerminalSize absurd_cells{2, 2, 65535, 65535};
    // Each cell would be 100x320 pixels, and a size like this is refused as well as the larger one
    // above.
    const TerminalSize absurd_picture{160, 50, 16000, 16000};
    struct Case {
        const char* name;
        TerminalGraphics wanted;
        TerminalSize size;
        std::vector<const char*> environment;
        PixelMode expected;
        const char* refused;  // a part of the reason given, or "" for none
    };
    // Left to choose, the function falls back to symbols without a word; a reason is given only
    // where sixels or kitty were asked for and cannot be had. Being inside tmux or screen
    // outweighs every sign of the outer terminal, such as a KITTY_WINDOW_ID that was inherited.
    const std::vector<Case> cases = {
        {"plain xterm", TerminalGraphics::automatic, with_pixels, {"TERM=xterm-256color"}, PixelMode::symbols, ""},
        {"kitty by its window", TerminalGraphics::automatic, with_pixels, {"TERM=xterm", "KITTY_WINDOW_ID=1"}, PixelMode::kitty, ""},
        {"kitty by its TERM", TerminalGraphics::automatic, with_pixels, {"TERM=xterm-kitty"}, PixelMode::kitty, ""},
        {"foot", TerminalGraphics::automatic, with_pixels, {"TERM=foot"}, PixelMode::sixels, ""},
        {"WezTerm", TerminalGraphics::automatic, with_pixels, {"TERM=xterm-256color", "TERM_PROGRAM=WezTerm"}, PixelMode::sixels, ""},
        {"kitty inside tmux", TerminalGraphics::automatic, with_pixels, {"TERM=screen", "KITTY_WINDOW_ID=1", "TMUX=/s,1,0"}, PixelMode::symbols, ""},
        {"no cell size known", TerminalGraphics::automatic, without_pixels, {"TERM=xterm-kitty"}, PixelMode::symbols, ""},
        {"absurd cells, chosen", TerminalGraphics::automatic, absurd_cells, {"TERM=xterm-kitty"}, PixelMode::symbols, ""},
        {"a prefix of a name is not the name", TerminalGraphics::automatic, with_pixels, {"TERMX=foot", "KITTY_WINDOW_IDX=1"}, PixelMode::symbols, ""},
        {"asked for sixels", TerminalGraphics::sixels, with_pixels, {"TERM=xterm"}, PixelMode::sixels, ""},
        {"asked for kitty", TerminalGraphics::kitty, with_pixels, {"TERM=xterm"}, PixelMode::kitty, ""},
        {"asked for sixels, no cell size", TerminalGraphics::sixels, without_pixels, {"TERM=foot"}, PixelMode::symbols, "does not give the size of its cells"},
        {"asked for sixels inside tmux", TerminalGraphics::sixels, with_pixels, {"TERM=tmux-256color", "TMUX=/s,1,0"}, PixelMode::symbols, "inside tmux"},
        {"asked for kitty inside screen", TerminalGraphics::kitty, with_pixels, {"TERM=screen.xterm-256color"}, PixelMode::symbols, "inside screen"},
        {"asked for kitty, absurd cells", TerminalGraphics::kitty, absurd_cells, {"TERM=xterm-kitty"}, PixelMode::symbols, "65535x65535 pixels for 2x2 cells, which cannot be right"},
        {"asked for sixels, absurd picture", TerminalGraphics::sixels, absurd_picture, {"TERM=foot"}, PixelMode::symbols, "cannot be right"},
        {"asked for symbols in kitty", TerminalGraphics::symbols, with_pixels, {"TERM=xterm-kitty"}, PixelMode::symbols, ""},
    };
    for (const Case& c : cases) {
        std::vector<const char*> environment = c.environment;
        // The function gets a bare pointer in the form of environ, so the null pointer is what
        // ends the list. It is added to a copy, as the cases are const.
        environment.push_back(nullptr);
        const host::PixelModeChoice choice = host::choose_pixel_mode(c.wanted, c.size, environment.data());
        EXPECT_EQ(choice.mode, c.expected) << c.name;
        // The first character tells whether a reason is expected. Without one the answer must be
        // exactly empty, so a reason given needlessly fails too.
        if (*c.refused)
            EXPECT_NE(choice.refused.find(c.refused), std::string::npos) << c.name << ": " << choice.refused;
        else
            EXPECT_EQ(choice.refused, "") << c.name;
    }
}

TEST(TerminalPictureArea, KeepsFourToThreeCentredInWholeCells) {
    struct Case {
        const char* name;
        TerminalSize size;
        CellArea expected;
    };
    // An area is its left column, top row, columns and rows. With 10x20 cells, 30 rows are 600
    // pixels high, 4/3 of that is 800 pixels or 80 columns, and (100 - 80) / 2 leaves 10 on the
    // left. An odd remainder is rounded down: 15 of 40 rows leave 25, with 12 above. Even a single
    // cell keeps an area of one by one.
    const std::vector<Case> cases = {
        // Cells twice as tall as wide: 24 rows are 4/3 x 24 x 2 = 64 columns wide.
        {"wide terminal, height decides", {80, 24, 0, 0}, {8, 0, 64, 24}},
        // 40 columns are 40 / 2 x 3/4 = 15 rows.
        {"narrow terminal, width decides", {40, 40, 0, 0}, {0, 12, 40, 15}},
        // Cells of 10x20 pixels say the same; square ones need 4/3 as many columns as rows.
        {"cells of 10x20 pixels", {100, 30, 1000, 600}, {10, 0, 80, 30}},
        {"square cells", {100, 30, 1000, 300}, {30, 0, 40, 30}},
        {"absurd pixels count as unknown", {100, 30, 65535, 65535}, {10, 0, 80, 30}},
        {"one cell", {1, 1, 0, 0}, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(host::picture_area(c.size), c.expected) << c.name;
}

TEST(TerminalPictureArea, DrawsForNoMoreCellsThanAnyoneWatches) {
    // Only upper bounds are checked, so the exact limits may be lowered freely. Cutting the size
    // down must not make its absurd pixels believable.
    const TerminalSize huge = host::usable_size({65535, 65535, 65535, 65535});
    EXPECT_LE(huge.columns, 1000);
    EXPECT_LE(huge.rows, 500);
    EXPECT_FALSE(host::believable_cell_size(huge));
    // A size within the limits has to come back as it was, with its 10x20 cells still believed.
    const TerminalSize ordinary{160, 50, 1600, 1000};
    const TerminalSize same = host::usable_size(ordinary);
    EXPECT_EQ(same.columns, 160);
    EXPECT_EQ(same.rows, 50);
    EXPECT_EQ(same.pixel_width, 1600);
    EXPECT_TRUE(host::believable_cell_size(same));
}

// Colours are 0xRRGGBB. These four must agree with quadrant_palette, because the expected cells
// are built from them.
constexpr host::CellColour red = 0xFF0000, blue = 0x0000FF, green = 0x00FF00, yellow = 0xFFFF00;

std::vector<std::uint8_t> quadrants() {
    std::vector<std::uint8_t> pixels(pc::graphics_bytes);
    // Each byte is a palette index: 1 top left, 2 top right, 3 bottom left, 4 bottom right. The
    // pixel at x 200, y 150 gets 1 + 1 + 2 = 4. Index 0 is left out, so its black never belongs to
    // a quadrant.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            pixels[static_cast<std::size_t>(y * 320 + x)] = static_cast<std::uint8_t>(1 + (x >= 160) + 2 * (y >= 100));
    return pixels;
}

std::array<host::Rgb8, 256> quadrant_palette() {
    std::array<host::Rgb8, 256> palette{};
    palette[1] = {255, 0, 0};
    palette[2] = {0, 0, 255};
    palette[3] = {0, 255, 0};
    palette[4] = {255, 255, 0};
    return palette;
}

TEST(TerminalCellPicture, EachCellIsTwoPixelsTopInFrontBottomBehind) {
    // 8x3 cells are 8x6 pixels: the picture's halves end on whole pixels,
    // so every pixel has one quadrant's exact colour.
    CellGrid grid(10, 5);
    host::CellPicture picture;
    // The area starts at 1,1 in a grid of 10x5, which leaves a border one cell wide to show
    // whether anything is drawn outside it.
    picture.draw(quadrants(), quadrant_palette(), {1, 1, 8, 3}, grid);
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 10; ++column) {
            const Cell cell = grid.at(column, row);
            if (row < 1 || row > 3 || column < 1 || column > 8) {
                EXPECT_EQ(cell, Cell{}) << "outside the area: " << column << "," << row;
                continue;
            }
            // The area's columns are 1 to 8, so 1 to 4 show the left half and 5 to 8 the right.
            const bool right = column > 4;
            const host::CellColour top_half = right ? blue : red, bottom_half = right ? yellow : green;
            // Pixel rows 0-2 are the top half, 3-5 the bottom: the middle cell row straddles them.
            const host::CellColour top = row < 3 ? top_half : bottom_half;
            // Cell row r holds pixel rows 2(r - 1) and the one below. Row 2 holds 2 and 3, so its
            // upper pixel is from the top half and its lower one from the bottom half.
            const host::CellColour bottom = row < 2 ? top_half : bottom_half;
            EXPECT_EQ(cell, host::pixel_pair(top, bottom)) << column << "," << row;
        }
}

TEST(TerminalCellPicture, LargerThanThePictureRepeatsWholePixelsInTheirOwnColours) {
    // A checkerboard of single pixels drawn on 400x200 cells (400x400 pixels):
    // nothing in between the two colours appears.
    std::vector<std::uint8_t> pixels(pc::graphics_bytes);
    // Neighbours differ in both directions, the hardest case for scaling: 320 pixels become 400
    // across, a factor of 1.25, and any blending at the uneven steps would give a purple.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) pixels[static_cast<std::size_t>(y * 320 + x)] = static_cast<std::uint8_t>(1 + ((x + y) & 1));
    CellGrid grid(400, 200);
    host::CellPicture picture;
    picture.draw(pixels, quadrant_palette(), {0, 0, 400, 200}, grid);
    std::set<host::CellColour> seen;
    for (int row = 0; row < 200; ++row)
        for (int column = 0; column < 400; ++column) {
            seen.insert(grid.at(column, row).fg);
            seen.insert(grid.at(column, row).bg);
        }
    // Foreground and background were both collected, so a mixed colour in either half of any cell
    // would be a third member.
    EXPECT_EQ(seen, (std::set<host::CellColour>{red, blue}));
}

TEST(TerminalTextPage, IsCharactersInTheirColoursCentredAndCut) {
    std::vector<std::uint8_t> page(pc::text_page_bytes, 0);
    // A text page has two bytes for each character, its code and then its attribute. Spaces in
    // 0x07, grey on black, give the page cells that differ from the blank Cell{} around it.
    for (std::size_t i = 0; i < page.size(); i += 2) {
        page[i] = ' ';
        page[i + 1] = 0x07;
    }
    const std::string line = "Not bad";
    for (std::size_t i = 0; i < line.size(); ++i) page[(2 * 80 + i) * 2] = static_cast<std::uint8_t>(line[i]);
    // This is the attribute of the space between the two words. The high digit, 1, picks the
    // background and the low one, 14, the foreground, so even a space must carry its colours.
    page[(2 * 80 + 3) * 2 + 1] = 0x1E;  // yellow on blue
    page[(3 * 80) * 2] = 0xDB;          // the PC's full block
    // The card's palette has six bits to a colour, 0 to 63, and is widened to eight: 42 becomes
    // 0xAA, 21 becomes 0x55 and 63 becomes 0xFF.
    pc::Palette palette{};
    palette[7] = {42, 42, 42};
    palette[1] = {0, 0, 42};
    palette[14] = {63, 63, 21};
    const host::CellColour grey = 0xAAAAAA, dark_blue = 0x0000AA, light_yellow = 0xFFFF55, black = 0;

    // A terminal of 100x30: the page in the middle, the rest blank.
    CellGrid wide(100, 30);
    // The page of 80x25 leaves (100 - 80) / 2 = 10 columns on the left and, rounded down, 2 rows
    // above, so row 2 of the page lands on row 4 and its last cell on 89,26.
    host::text_page_cells(page, palette, wide);
    EXPECT_EQ(wide.at(10, 4), (Cell{U'N', grey, black}));
    EXPECT_EQ(wide.at(12, 4), (Cell{U't', grey, black}));
    EXPECT_EQ(wide.at(13, 4), (Cell{U' ', light_yellow, dark_blue}));
    EXPECT_EQ(wide.at(14, 4), (Cell{U'b', grey, black}));
    EXPECT_EQ(wide.at(10, 5), (Cell{U'\u2588', grey, black}));
    EXPECT_EQ(wide.at(9, 4), Cell{});
    EXPECT_EQ(wide.at(90, 4), Cell{});
    EXPECT_EQ(wide.at(10, 1), Cell{});
    EXPECT_EQ(wide.at(89, 26), (Cell{U' ', grey, black}));

    // A smaller terminal gets what fits: 40 columns and 10 rows of the page.
    CellGrid small(40, 10);
    // Where the page is larger it is cut at the right and the bottom and not centred, so its top
    // left corner stays at 0,0.
    host::text_page_cells(page, palette, small);
    EXPECT_EQ(small.at(0, 2), (Cell{U'N', grey, black}));
    EXPECT_EQ(small.at(39, 9), (Cell{U' ', grey, black}));
}

TEST(TerminalByteBudget, KeepsTheAverageAtItsRateWithAReserveForOneScreenful) {
    using namespace std::chrono_literals;
    // The times are passed in, so the test reckons with made-up moments and never waits.
    const auto t0 = host::ByteBudget::Clock::time_point{} + 100s;
    host::ByteBudget budget(1000, 500);  // 1,000 bytes a second, 500 in reserve
    EXPECT_EQ(budget.ready_at(t0), t0) << "a first screenful is drawn at once";
    budget.spend(1500, t0);  // the reserve and 1,000 more: a second to pay back
    // The answer is a moment and not a delay: asked halfway through, it is still one second after
    // the start.
    EXPECT_EQ(budget.ready_at(t0 + 500ms), t0 + 1s);
    EXPECT_EQ(budget.ready_at(t0 + 1s), t0 + 1s);
    // The reserve fills again, but no further: ten idle seconds allow 500 bytes at once, not 10,000.
    budget.spend(400, t0 + 11s);
    // The debt was paid at one second, and the idle time since then refilled the reserve to its
    // 500. After 400 there are 100 left, so more may be sent at once.
    EXPECT_EQ(budget.ready_at(t0 + 11s), t0 + 11s);
    // 600 against the 100 left is 500 too many, half a second at this rate. Had the reserve grown
    // without a limit, there would be nothing to wait for.
    budget.spend(600, t0 + 11s);
    EXPECT_EQ(budget.ready_at(t0 + 11s), t0 + 11s + 500ms);
}

}  // namespace
