#pragma once
// What the terminal front end writes for one scan-out: a mode-13h picture
// through chafa (coloured symbols, sixels or kitty graphics), the text page as
// text. Each call returns the complete escape sequences for one screenful.
#include <string>

#include "host/frame_image.h"
#include "host/options.h"
#include "host/terminal_session.h"
#include "pc/display.h"

namespace host {

enum class PixelMode { symbols, sixels, kitty };

// Picks from what the environment says the terminal is; `wanted` overrides.
// Terminal graphics need the size of a cell in pixels, so without it (and
// inside a multiplexer, which does not pass them on) only symbols are used.
PixelMode choose_pixel_mode(TerminalGraphics wanted, const TerminalSize& size, const char* const* environment);

// Where the picture goes: the largest 4:3 area of whole cells, centred.
struct CellArea {
    int column = 0, row = 0, columns = 0, rows = 0;
    friend bool operator==(const CellArea&, const CellArea&) = default;
};
CellArea picture_area(const TerminalSize& size);

std::string draw_picture(const IndexedImage& image, const CellArea& area, PixelMode mode, const TerminalSize& size);
// The 80x25 page as characters in their colours, cut to the terminal.
std::string draw_text_page(const pc::ScanOut& frame, const TerminalSize& size);

}  // namespace host
