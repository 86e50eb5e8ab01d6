#pragma once
// What the terminal front end is asked to be: its settings, filled in from
// the command line by the program's options.

namespace host {

// How the terminal front end draws pictures: cells of coloured symbols, or
// the terminal's own graphics where it has them.
enum class TerminalGraphics { automatic, symbols, sixels, kitty };

// How many colours the terminal front end sends: as the environment says
// (COLORTERM, TERM), or the 16 of the ANSI escapes, the 256 of xterm's, or 24 bits.
enum class TerminalColours { automatic, ansi_16, indexed_256, truecolour };

struct TerminalSettings {
    TerminalGraphics graphics = TerminalGraphics::automatic;
    TerminalColours colours = TerminalColours::automatic;
};

}  // namespace host
