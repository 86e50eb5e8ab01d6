#pragma once
// The 80x25 text page as character cells in their colours, centred in the
// terminal and cut to it, each character the PC's own in Unicode.
#include <cstdint>
#include <span>

#include "host/terminal/terminal_cells.h"
#include "pc/dac.h"

namespace host {

void text_page_cells(std::span<const std::uint8_t> page, const pc::Palette& palette, CellGrid& grid);

}  // namespace host
