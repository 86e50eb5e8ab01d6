#pragma once
// What the terminal shows now, kept so that a new screenful costs only the
// cells that differ: the cursor jumps over unchanged runs, and a colour
// escape is written only where the colour differs from the cell before.
#include <string>

#include "host/terminal/terminal_cells.h"

namespace host {

class TerminalScreen {
public:
    // The escapes that make the terminal show `next`. A grid of another size
    // than the one shown, or a screen forgotten, is drawn whole on a cleared
    // screen. `next` is what the terminal shows once they are written.
    std::string update(const CellGrid& next);
    // The terminal's contents are no longer known (it was given away, or a
    // screen of another kind was drawn there): the next update draws all.
    void forget() { known_ = false; }

private:
    CellGrid shown_;
    bool known_ = false;
};

}  // namespace host
