#pragma once
// What the terminal front end is asked to be: its settings, filled in from
// the command line by the program's options.

namespace host {

// How the terminal front end draws pictures: cells of coloured symbols, or
// the terminal's own graphics where it has them.
enum class TerminalGraphics { automatic, symbols, sixels, kitty };

struct TerminalSettings {
    TerminalGraphics graphics = TerminalGraphics::automatic;
};

}  // namespace host
