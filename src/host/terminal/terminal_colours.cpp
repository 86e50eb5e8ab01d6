#include "host/terminal/terminal_colours.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "host/terminal/terminal_environment.h"

namespace host {
namespace {

struct Rgb {
    int red, green, blue;
};

Rgb rgb_of(CellColour c) { return {(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF}; }

// Squared distance, weighted roughly as the eye weighs the three.
int distance(Rgb a, Rgb b) {
    const int r = a.red - b.red, g = a.green - b.green, bl = a.blue - b.blue;
    return 3 * r * r + 4 * g * g + 2 * bl * bl;
}

// The 16 colours in the escapes' order (black, red, green, yellow, blue,
// magenta, cyan, white, then the bright ones), as the VGA's text colours are:
// the program's own text then keeps its colours exactly in a terminal set to them.
constexpr std::array<Rgb, 16> ansi_colours = {{
    {0x00, 0x00, 0x00}, {0xAA, 0x00, 0x00}, {0x00, 0xAA, 0x00}, {0xAA, 0x55, 0x00},
    {0x00, 0x00, 0xAA}, {0xAA, 0x00, 0xAA}, {0x00, 0xAA, 0xAA}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0xFF, 0x55, 0x55}, {0x55, 0xFF, 0x55}, {0xFF, 0xFF, 0x55},
    {0x55, 0x55, 0xFF}, {0xFF, 0x55, 0xFF}, {0x55, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF},
}};

std::uint8_t nearest_ansi(Rgb c) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < ansi_colours.size(); ++i)
        if (distance(c, ansi_colours[i]) < distance(c, ansi_colours[best])) best = i;
    return static_cast<std::uint8_t>(best);
}

// xterm's 256 colours beyond the first 16 (which each terminal sets its own
// way): a 6x6x6 cube from 16 and 24 greys from 232.
constexpr std::array<int, 6> cube_levels = {0, 95, 135, 175, 215, 255};

int cube_step(int value) { return value < 48 ? 0 : value < 115 ? 1 : (value - 35) / 40; }

std::uint8_t nearest_256(Rgb c) {
    const int r = cube_step(c.red), g = cube_step(c.green), b = cube_step(c.blue);
    const Rgb cube{cube_levels[static_cast<std::size_t>(r)], cube_levels[static_cast<std::size_t>(g)],
                   cube_levels[static_cast<std::size_t>(b)]};
    const int mean = (c.red + c.green + c.blue) / 3;
    const int grey_step = std::clamp((mean - 8 + 5) / 10, 0, 23);
    const int level = 8 + 10 * grey_step;
    if (distance(c, {level, level, level}) < distance(c, cube)) return static_cast<std::uint8_t>(232 + grey_step);
    return static_cast<std::uint8_t>(16 + 36 * r + 6 * g + b);
}

bool contains(const char* text, const char* part) { return text && std::strstr(text, part); }

}  // namespace

std::string why_terminal_cannot_draw(const char* const* environment) {
    const char* term = environment_value(environment, "TERM");
    if (!term || !*term) return "TERM is not set";
    if (std::strcmp(term, "dumb") == 0) return "TERM is dumb";
    return {};
}

TerminalColours terminal_colours(TerminalColours asked, const char* const* environment) {
    if (asked != TerminalColours::automatic) return asked;
    const char* colorterm = environment_value(environment, "COLORTERM");
    if (colorterm && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
        return TerminalColours::truecolour;
    if (contains(environment_value(environment, "TERM"), "256color")) return TerminalColours::indexed_256;
    return TerminalColours::ansi_16;
}

CellColour colour_for(CellColour colour, TerminalColours colours) {
    if (colour == default_colour || is_indexed(colour)) return colour;
    switch (colours) {
        case TerminalColours::ansi_16: return indexed_colour(nearest_ansi(rgb_of(colour)));
        case TerminalColours::indexed_256: return indexed_colour(nearest_256(rgb_of(colour)));
        case TerminalColours::truecolour:
        case TerminalColours::automatic: break;
    }
    return colour;
}

void bring_down_colours(CellGrid& grid, TerminalColours colours) {
    if (colours == TerminalColours::truecolour || colours == TerminalColours::automatic) return;
    // Neighbouring cells mostly share their colours: the last answer is kept.
    CellColour last_in = default_colour, last_out = default_colour;
    auto bring_down = [&](CellColour& c) {
        if (c != last_in) {
            last_in = c;
            last_out = colour_for(c, colours);
        }
        c = last_out;
    };
    for (int row = 0; row < grid.rows(); ++row)
        for (int column = 0; column < grid.columns(); ++column) {
            Cell& cell = grid.at(column, row);
            bring_down(cell.fg);
            bring_down(cell.bg);
        }
}

}  // namespace host
