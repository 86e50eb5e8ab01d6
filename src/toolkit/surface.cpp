#include "toolkit/surface.h"

#include <algorithm>

#include "pc/hardware_numbers.h"
#include "toolkit/hardware.h"

namespace drowsmere {

Surface screen_surface() { return {screen, pc::screen_height}; }

Surface surface_of(const FrameBuffer& buffer) { return {buffer.block, buffer.lines}; }

SurfaceArea surface_clip(Surface target, int x, int y, int width, int height) {
    if (!target.pixels) return {0, 0, 0, 0};
    // A row past the 64 KiB window would wrap onto the surface's first rows.
    const int rows = std::min(target.lines, surface_max_lines);
    return {std::max(x, 0), std::max(y, 0), std::min(x + width, static_cast<int>(pc::screen_width)),
            std::min(y + height, rows)};
}

bool surface_area_empty(const SurfaceArea& area) { return area.right <= area.left || area.bottom <= area.top; }

}  // namespace drowsmere
