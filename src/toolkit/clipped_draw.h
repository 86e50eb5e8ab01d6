#pragma once
// Drawing on any surface, clipped to it: a pixel off the surface is simply
// not drawn, so nothing wraps onto another row or past the surface's end.
// Positions are signed 16-bit; a shape may lie partly or wholly off the
// surface. A surface without pixels (a buffer with no block) draws nothing.
#include <cstdint>

#include "toolkit/surface.h"

namespace drowsmere {

void surface_put_pixel(Surface target, std::int16_t x, std::int16_t y, std::uint8_t index);
// The pixel at (x, y), or 0 off the surface.
std::uint8_t surface_get_pixel(Surface target, std::int16_t x, std::int16_t y);

// The Bresenham line from (x1, y1) to (x2, y2), both ends drawn. With
// dx = |x2 - x1| and dy = |y2 - y1|, it steps along the longer axis (x when
// dx >= dy): pixel i, for i = 0 to max(dx, dy), lies i pixels along that axis
// from (x1, y1) and floor((2 * i * min(dx, dy) + max(dx, dy)) / (2 * max(dx, dy)))
// pixels along the other, both toward (x2, y2); a half rounds toward (x2, y2).
// Of these pixels exactly those on the surface are drawn.
void surface_line(Surface target, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                  std::uint8_t index);
// The rectangle with opposite corners (x1, y1) and (x2, y2), in either order,
// both corners included: its one-pixel outline, or all of it filled.
void surface_rect(Surface target, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                  std::uint8_t index);
void surface_fill_rect(Surface target, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                       std::uint8_t index);

// The ROM-font glyph of `code` (as draw_char has it) at (x, y), its visible part only.
void surface_draw_char(Surface target, std::int16_t x, std::int16_t y, std::uint8_t code, std::uint8_t index,
                       bool transparent);
// The zero-terminated `text`, character i at (x + 8 * i, y); a null text draws nothing.
void surface_draw_text(Surface target, std::int16_t x, std::int16_t y, std::uint8_t index, const char* text,
                       bool transparent);

}  // namespace drowsmere
