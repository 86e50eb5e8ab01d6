#pragma once
// What the terminal can draw, from what the environment says of it: whether
// it can draw at all (a dumb terminal, or one that does not say what it is,
// has no cursor to move), and in how many colours. Cells are made in 24-bit
// colour and brought down to the terminal's colours before they are compared
// with what it shows, so that a change too small for it to show costs nothing.
#include <string>

#include "host/terminal/terminal.h"
#include "host/terminal/terminal_cells.h"

namespace host {

// Why this terminal cannot show the program ("TERM is dumb"), or empty.
std::string why_terminal_cannot_draw(const char* const* environment);

// `asked`, or where it is automatic: 24 bits where COLORTERM is truecolor or
// 24bit, 256 colours where TERM names 256color, else the 16 every colour
// terminal has (the Linux console, a plain xterm).
TerminalColours terminal_colours(TerminalColours asked, const char* const* environment);

// The colour of the terminal's own closest to `colour`: itself in 24 bits,
// else an index of the terminal's palette (the default colour stays as it is).
CellColour colour_for(CellColour colour, TerminalColours colours);
void bring_down_colours(CellGrid& grid, TerminalColours colours);

}  // namespace host
