#pragma once
// Copying a rectangle of pixels from one surface to another, or within one.
#include <cstdint>

#include "toolkit/surface.h"

namespace drowsmere {

// Copies the width x height rectangle whose top-left corner is (source_x,
// source_y) on `source` to (x, y) on `destination`. Only pixels that lie on
// both surfaces are copied; the others of the destination keep their values.
// Overlapping rectangles (on one surface, or two that share memory) are
// copied as if through a separate buffer, as memmove does. A width or height
// of 0 or less copies nothing.
void surface_copy_rect(Surface destination, std::int16_t x, std::int16_t y, Surface source, std::int16_t source_x,
                       std::int16_t source_y, std::int16_t width, std::int16_t height);

}  // namespace drowsmere
