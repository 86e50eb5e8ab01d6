#include "toolkit/surface_copy.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "toolkit/draw.h"

namespace drowsmere {

void surface_copy_rect(Surface destination, std::int16_t x, std::int16_t y, Surface source, std::int16_t source_x,
                       std::int16_t source_y, std::int16_t width, std::int16_t height) {
    // The visible part of the source, then of that the part the destination
    // has, both in source coordinates.
    const SurfaceArea from = surface_clip(source, source_x, source_y, width, height);
    const int shift_x = x - source_x;
    const int shift_y = y - source_y;
    const SurfaceArea to = surface_clip(destination, from.left + shift_x, from.top + shift_y,
                                        from.right - from.left, from.bottom - from.top);
    if (surface_area_empty(from) || surface_area_empty(to)) return;
    const int columns = to.right - to.left;
    const int rows = to.bottom - to.top;
    const int first_source_x = to.left - shift_x;
    const int first_source_y = to.top - shift_y;

    auto destination_row = [&](int r) { return destination.pixels + (to.top + r) * screen_width + to.left; };
    auto source_row = [&](int r) {
        return source.pixels + (first_source_y + r) * screen_width + first_source_x;
    };
    // Both surfaces are 320 wide, so moving rows in the order away from the
    // direction of the move never reads a row already overwritten; each row's
    // own overlap is memmove's.
    const bool moving_down = std::greater<>{}(destination_row(0), source_row(0));
    for (int i = 0; i < rows; ++i) {
        const int r = moving_down ? rows - 1 - i : i;
        std::memmove(destination_row(r), source_row(r), static_cast<std::size_t>(columns));
    }
}

}  // namespace drowsmere
