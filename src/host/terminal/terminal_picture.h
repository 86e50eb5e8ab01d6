#pragma once
// How the terminal front end draws a mode-13h picture, and where: coloured
// half blocks in character cells, or the terminal's own pixel graphics
// (sixels, kitty) where it surely has them.
#include <string>

#include "host/terminal/terminal.h"
#include "host/terminal/terminal_session.h"

namespace host {

enum class PixelMode { symbols, sixels, kitty };

struct PixelModeChoice {
    PixelMode mode = PixelMode::symbols;
    // Why the graphics asked for by name are not drawn (empty when they are).
    std::string refused;
};

// Picks from what the environment says the terminal is; `wanted` overrides.
// Terminal graphics need a believable size of a cell in pixels, so without
// it (and inside a multiplexer, which does not pass them on) only symbols are used.
PixelModeChoice choose_pixel_mode(TerminalGraphics wanted, const TerminalSize& size, const char* const* environment);

// The size the front end draws for: a terminal claims at most 65,535 x 65,535
// cells, and nobody watches more than this many.
TerminalSize usable_size(const TerminalSize& reported);
// A cell size in pixels that the terminal reported and that can be believed.
bool believable_cell_size(const TerminalSize& size);

// Where the picture goes: the largest 4:3 area of whole cells, centred.
struct CellArea {
    int column = 0, row = 0, columns = 0, rows = 0;
    friend bool operator==(const CellArea&, const CellArea&) = default;
};
CellArea picture_area(const TerminalSize& size);

}  // namespace host
