// What the terminal front end chooses and writes, without a terminal.
#include <gtest/gtest.h>

#include <regex>

#include "host/terminal_picture.h"
#include "pc/video_card.h"

namespace {

using host::CellArea;
using host::PixelMode;
using host::TerminalGraphics;
using host::TerminalSize;

TEST(TerminalPixelMode, UsesTerminalGraphicsOnlyWhereTheTerminalSurelyHasThem) {
    // 1000 x 600 pixels over 100 x 30 cells makes cells of 10x20 pixels; zeros stand for a
    // terminal that does not report its pixels.
    const TerminalSize with_pixels{100, 30, 1000, 600};
    const TerminalSize without_pixels{100, 30, 0, 0};
    struct Case {
        const char* name;
        TerminalGraphics wanted;
        TerminalSize size;
        std::vector<const char*> environment;
        PixelMode expected;
    };
    // The rows fix which rule wins. A missing cell size leads to symbols even when sixels are
    // asked for; otherwise an explicit wish beats the environment. Under automatic, TMUX beats the
    // signs of kitty, and a variable counts by its whole name, so TERMX=foot is not TERM.
    const std::vector<Case> cases = {
        {"plain xterm", TerminalGraphics::automatic, with_pixels, {"TERM=xterm-256color"}, PixelMode::symbols},
        {"kitty by its window", TerminalGraphics::automatic, with_pixels, {"TERM=xterm", "KITTY_WINDOW_ID=1"}, PixelMode::kitty},
        {"kitty by its TERM", TerminalGraphics::automatic, with_pixels, {"TERM=xterm-kitty"}, PixelMode::kitty},
        {"foot", TerminalGraphics::automatic, with_pixels, {"TERM=foot"}, PixelMode::sixels},
        {"WezTerm", TerminalGraphics::automatic, with_pixels, {"TERM=xterm-256color", "TERM_PROGRAM=WezTerm"}, PixelMode::sixels},
        {"kitty inside tmux", TerminalGraphics::automatic, with_pixels, {"TERM=screen", "KITTY_WINDOW_ID=1", "TMUX=/s,1,0"}, PixelMode::symbols},
        {"no cell size known", TerminalGraphics::automatic, without_pixels, {"TERM=xterm-kitty"}, PixelMode::symbols},
        {"a prefix of a name is not the name", TerminalGraphics::automatic, with_pixels, {"TERMX=foot", "KITTY_WINDOW_IDX=1"}, PixelMode::symbols},
        {"asked for sixels", TerminalGraphics::sixels, with_pixels, {"TERM=xterm"}, PixelMode::sixels},
        {"asked for kitty", TerminalGraphics::kitty, with_pixels, {"TERM=xterm"}, PixelMode::kitty},
        {"asked for sixels, no cell size", TerminalGraphics::sixels, without_pixels, {"TERM=foot"}, PixelMode::symbols},
        {"asked for symbols in kitty", TerminalGraphics::symbols, with_pixels, {"TERM=xterm-kitty"}, PixelMode::symbols},
    };
    for (const Case& c : cases) {
        std::vector<const char*> environment = c.environment;
        // The list has to end in a null pointer, as a process environment does, since no length is
        // passed along. It is added to a copy because the case is const.
        environment.push_back(nullptr);
        EXPECT_EQ(host::choose_pixel_mode(c.wanted, c.size, environment.data()), c.expected) << c.name;
    }
}

TEST(TerminalPictureArea, KeepsFourToThreeCentredInWholeCells) {
    struct Case {
        const char* name;
        TerminalSize size;
        CellArea expected;
    };
    // An area is column, row, width and height, counted from 0. What is left over is halved and
    // rounded down: 80 - 64 leaves 8 columns on the left, and 40 - 15 = 25 rows leave 12 above.
    const std::vector<Case> cases = {
        // Cells twice as tall as wide: 24 rows are 4/3 x 24 x 2 = 64 columns wide.
        {"wide terminal, height decides", {80, 24, 0, 0}, {8, 0, 64, 24}},
        // 40 columns are 40 / 2 x 3/4 = 15 rows.
        {"narrow terminal, width decides", {40, 40, 0, 0}, {0, 12, 40, 15}},
        // Cells of 10x20 pixels say the same; square ones need 4/3 as many columns as rows.
        {"cells of 10x20 pixels", {100, 30, 1000, 600}, {10, 0, 80, 30}},
        {"square cells", {100, 30, 1000, 300}, {30, 0, 40, 30}},
        {"one cell", {1, 1, 0, 0}, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(host::picture_area(c.size), c.expected) << c.name;
}

TEST(TerminalPicture, SymbolsFillTheAreaRowByRowInTheFramesColours) {
    host::IndexedImage image;
    image.width = 320;
    image.height = 200;
    image.pixels.assign(320 * 200, 1);
    // The right half gets palette entry 2 and the left keeps entry 1, so both colours must turn up
    // in the output.
    for (int y = 0; y < 200; ++y)
        for (int x = 160; x < 320; ++x) image.pixels[static_cast<std::size_t>(y * 320 + x)] = 2;
    image.palette[1] = {255, 0, 0};
    image.palette[2] = {0, 0, 255};
    // The area counts from 0 and the escapes from 1: column 5 becomes 6, and rows 2 to 13 become 3
    // to 14, so a jump to row 15 would be below the area.
    const CellArea area{5, 2, 32, 12};
    const std::string out = host::draw_picture(image, area, PixelMode::symbols, {42, 16, 0, 0});

    for (int row = 0; row < 12; ++row)
        EXPECT_NE(out.find("\x1b[" + std::to_string(3 + row) + ";6H"), std::string::npos) << "row " << row;
    EXPECT_EQ(out.find("\x1b[15;6H"), std::string::npos) << "nothing below the area";
    // Either 38 or 48 will do, since a symbol can show a colour as its foreground or as its
    // background.
    const std::regex red("[34]8;2;255;0;0m"), blue("[34]8;2;0;0;255m");
    EXPECT_TRUE(std::regex_search(out, red));
    EXPECT_TRUE(std::regex_search(out, blue));
    EXPECT_EQ(out.find('\n'), std::string::npos) << "rows are placed, not run on";
}

TEST(TerminalPicture, TextPageIsWrittenAsTextInItsColours) {
    std::vector<std::uint8_t> page(pc::text_page_bytes, 0);
    for (std::size_t i = 0; i < page.size(); i += 2) {
        page[i] = ' ';
        page[i + 1] = 0x07;
    }
    const std::string line = "Not bad";
    // A cell is two bytes, the character and then its attribute, 80 cells to a row. Row 2 of the
    // page is the terminal's row 3, hence "\x1b[3;1H" below.
    for (std::size_t i = 0; i < line.size(); ++i) page[(2 * 80 + i) * 2] = static_cast<std::uint8_t>(line[i]);
    page[(2 * 80 + 3) * 2 + 1] = 0x1E;  // yellow on blue
    page[(3 * 80) * 2] = 0xDB;          // a block glyph a terminal font may not have
    // These entries run from 0 to 63 and the output from 0 to 255, so 42 becomes 42 x 255 / 63 =
    // 170 and 21 becomes 85.
    pc::Palette palette{};
    palette[7] = {42, 42, 42};
    palette[1] = {0, 0, 42};
    palette[14] = {63, 63, 21};
    pc::ScanOut frame;
    frame.mode = pc::mode_text_80x25;
    frame.memory = page;
    frame.palette = &palette;

    // A terminal of exactly 80x25: the page from the top-left corner.
    const std::string out = host::draw_text_page(frame, {80, 25, 0, 0});
    // The space between the words has its own attribute, so the colours are set three times: for
    // "Not", for the space and for "bad".
    EXPECT_NE(out.find("\x1b[3;1H\x1b[38;2;170;170;170;48;2;0;0;0mNot\x1b[38;2;255;255;85;48;2;0;0;170m "
                       "\x1b[38;2;170;170;170;48;2;0;0;0mbad"),
              std::string::npos)
        << out.substr(0, 400);
    // The 0xDB cell comes out as a space in the cell's own colours.
    EXPECT_NE(out.find("\x1b[4;1H\x1b[38;2;170;170;170;48;2;0;0;0m "), std::string::npos);

    // A smaller terminal gets what fits: 40 columns and 10 rows.
    const std::string cut = host::draw_text_page(frame, {40, 10, 0, 0});
    EXPECT_NE(cut.find("\x1b[10;1H"), std::string::npos);
    EXPECT_EQ(cut.find("\x1b[11;1H"), std::string::npos);
    // A blank row cut to 40 columns holds 40 spaces and the next row starts with an escape, so 41
    // in a row would mean a line that is too wide.
    EXPECT_EQ(cut.find(std::string(41, ' ')), std::string::npos);
}

}  // namespace
