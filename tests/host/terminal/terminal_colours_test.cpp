// The terminal's colours: 24-bit colours brought down to its palette, and the
// escapes that set them.
#include <gtest/gtest.h>

#include "host/terminal/terminal_colours.h"
#include "host/terminal/terminal_screen.h"

namespace {

using host::CellColour;
using host::indexed_colour;
using host::TerminalColours;

TEST(TerminalColours, EachColourBecomesTheNearestOfThePalette) {
    struct Case {
        CellColour colour;
        TerminalColours colours;
        CellColour expected;
    };
    // The escapes number red as 1 and blue as 4, the reverse of the VGA's order. In the cube,
    // 0x5F87AF is 95, 135, 175, which are levels 1, 2 and 3: 16 + 36 + 12 + 3 = 67. On the grey
    // ramp, 0x808080 is 128 = 8 + 12 * 10, giving 232 + 12 = 244. Black and white are expected
    // from the cube, as 16 and 231, and not from the first 16 entries.
    const std::vector<Case> cases = {
        // The VGA's text colours are the 16 escapes' own (in the escapes' order).
        {0x000000, TerminalColours::ansi_16, indexed_colour(0)},
        {0x0000AA, TerminalColours::ansi_16, indexed_colour(4)},  // blue
        {0xAA5500, TerminalColours::ansi_16, indexed_colour(3)},  // brown
        {0x00AAAA, TerminalColours::ansi_16, indexed_colour(6)},  // cyan
        {0x555555, TerminalColours::ansi_16, indexed_colour(8)},
        {0xFFFF55, TerminalColours::ansi_16, indexed_colour(11)},
        {0xFEFEFE, TerminalColours::ansi_16, indexed_colour(15)},
        // xterm's cube is 16 + 36 r + 6 g + b over the levels 0, 95, 135, 175, 215, 255.
        {0x000000, TerminalColours::indexed_256, indexed_colour(16)},
        {0xFFFFFF, TerminalColours::indexed_256, indexed_colour(231)},
        {0xFF0000, TerminalColours::indexed_256, indexed_colour(196)},
        {0x5F87AF, TerminalColours::indexed_256, indexed_colour(67)},
        {0x60, TerminalColours::indexed_256, indexed_colour(17)},  // blue 96: nearest level 95
        // Greys between the cube's levels: the ramp of 24 from 232 (8, 18, ... 238).
        {0x808080, TerminalColours::indexed_256, indexed_colour(244)},
        {0x121212, TerminalColours::indexed_256, indexed_colour(233)},
        // 24 bits, and the terminal's own default, stay as they are.
        {0x123456, TerminalColours::truecolour, 0x123456},
        {host::default_colour, TerminalColours::ansi_16, host::default_colour},
        {host::default_colour, TerminalColours::indexed_256, host::default_colour},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::colour_for(c.colour, c.colours), c.expected)
            << std::hex << c.colour << " in " << static_cast<int>(c.colours);
}

TEST(TerminalColours, ComesFromTheEnvironmentUnlessAskedFor) {
    struct Case {
        std::vector<const char*> environment;
        TerminalColours asked, expected;
    };
    // COLORTERM decides first, wherever it stands in the list, but only with the values truecolor
    // or 24bit; "yes" falls through to TERM. There a name with 256color gives the 256 colours, and
    // the others here give 16. COLORTERMX checks that the whole variable name is compared. A
    // choice other than automatic wins over the environment, whether it asks for fewer colours or
    // more.
    const std::vector<Case> cases = {
        {{"TERM=xterm-256color", "COLORTERM=truecolor"}, TerminalColours::automatic, TerminalColours::truecolour},
        {{"COLORTERM=24bit", "TERM=linux"}, TerminalColours::automatic, TerminalColours::truecolour},
        {{"TERM=xterm-256color", "COLORTERM=yes"}, TerminalColours::automatic, TerminalColours::indexed_256},
        {{"TERM=rxvt-unicode-256color"}, TerminalColours::automatic, TerminalColours::indexed_256},
        {{"TERM=xterm"}, TerminalColours::automatic, TerminalColours::ansi_16},
        {{"TERM=linux", "COLORTERMX=truecolor"}, TerminalColours::automatic, TerminalColours::ansi_16},
        {{"TERM=xterm-256color", "COLORTERM=truecolor"}, TerminalColours::ansi_16, TerminalColours::ansi_16},
        {{"TERM=linux"}, TerminalColours::truecolour, TerminalColours::truecolour},
    };
    for (const Case& c : cases) {
        std::vector<const char*> environment = c.environment;
        // The list ends with a null pointer, as the process environment does. It goes on a copy,
        // which keeps the case itself free of it for the failure message.
        environment.push_back(nullptr);
        EXPECT_EQ(host::terminal_colours(c.asked, environment.data()), c.expected) << testing::PrintToString(c.environment);
    }
}

TEST(TerminalColours, PaletteColoursAreSetWithTheShortestEscapes) {
    struct Case {
        CellColour fg, bg;
        std::string sgr;
    };
    // Colours 0 to 7 are 30 + n in front and 40 + n behind; 8 to 15 are 90 and 100 plus n - 8, so
    // 9 on 12 is 91;104. Higher ones need the longer 38;5;n and 48;5;n. A default background adds
    // nothing, as the reset before it has already set it.
    const std::vector<Case> cases = {
        {indexed_colour(1), indexed_colour(4), "\x1b[31;44m"},
        {indexed_colour(7), indexed_colour(0), "\x1b[37;40m"},
        {indexed_colour(9), indexed_colour(12), "\x1b[91;104m"},
        {indexed_colour(15), indexed_colour(8), "\x1b[97;100m"},
        {indexed_colour(196), indexed_colour(16), "\x1b[38;5;196;48;5;16m"},
        {indexed_colour(231), host::default_colour, "\x1b[38;5;231m"},
    };
    for (const Case& c : cases) {
        host::CellGrid grid(1, 1);
        grid.at(0, 0) = {U'A', c.fg, c.bg};
        host::TerminalScreen screen;
        // A new screen's first update also resets and clears the terminal and moves to the first
        // row before the cell's colours. The message drops the escape character, so that printing
        // it does not recolour the test's own output.
        EXPECT_EQ(screen.update(grid), "\x1b[0m\x1b[2J\x1b[0m\x1b[1H" + c.sgr + "A\x1b[0m") << c.sgr.substr(1);
    }
}

TEST(TerminalColours, AChangeTheTerminalCannotShowSendsNothing) {
    // Two reds a 24-bit terminal tells apart are one colour of 16.
    host::CellGrid before(2, 1), after(2, 1);
    before.at(0, 0) = host::pixel_pair(0xAA0000, 0x0000AA);
    after.at(0, 0) = host::pixel_pair(0xAC0202, 0x0000AA);
    // Both grids are brought down before the screen compares them. Left at 24 bits, 0xAA0000 and
    // 0xAC0202 would differ and the cell would be sent again; as palette colours both are red,
    // number 1.
    host::bring_down_colours(before, TerminalColours::ansi_16);
    host::bring_down_colours(after, TerminalColours::ansi_16);
    host::TerminalScreen screen;
    // This output is not checked: the call is there to make `before` the picture that the next
    // update is compared with.
    screen.update(before);
    EXPECT_EQ(screen.update(after), "");
}

}  // namespace
