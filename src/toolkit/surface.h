#pragma once
// A drawing target for the clipped calls: where its pixels start and how many
// 320-pixel rows it has. `screen`, a frame buffer's block or a picture's
// pixels all make one; the clipped calls draw only inside it and never wrap.
#include <cstdint>

#include "toolkit/frame_buffer.h"

namespace drowsmere {

struct Surface {
    std::uint8_t* pixels;  // null: the clipped calls draw nothing and read 0
    std::uint16_t lines;   // rows 0 to lines - 1; more than fit in 64 KiB count as 204
};

// The most 320-pixel rows that lie whole inside a 64 KiB window.
inline constexpr std::uint16_t surface_max_lines = 204;

// `screen` as its 200 visible rows.
Surface screen_surface();
// The image of `buffer` (its block and lines, not the spare line) as it is
// now: make the surface again after the buffer is allocated or freed.
Surface surface_of(const FrameBuffer& buffer);

// The part of a rectangle that lies inside a surface, as half-open ranges
// [left, right) x [top, bottom); empty when right <= left or bottom <= top.
struct SurfaceArea {
    int left;
    int top;
    int right;
    int bottom;
};

// The visible part of the width x height rectangle whose top-left corner is
// (x, y); a surface without pixels has none.
SurfaceArea surface_clip(Surface target, int x, int y, int width, int height);
bool surface_area_empty(const SurfaceArea& area);

}  // namespace drowsmere
