#include "toolkit/clipped_draw.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "toolkit/draw.h"

namespace drowsmere {

namespace {

// Inside a clipped area every offset is below 204 * 320, so no wrap is needed.
std::uint8_t* pixel_at(Surface target, int x, int y) { return target.pixels + y * screen_width + x; }

bool inside(Surface target, int x, int y) {
    const SurfaceArea area = surface_clip(target, x, y, 1, 1);
    return !surface_area_empty(area);
}

// Fills the inclusive rectangle left..right x top..bottom, already in order.
void fill_inclusive(Surface target, int left, int top, int right, int bottom, std::uint8_t index) {
    const SurfaceArea area = surface_clip(target, left, top, right - left + 1, bottom - top + 1);
    if (surface_area_empty(area)) return;
    for (int y = area.top; y < area.bottom; ++y)
        std::memset(pixel_at(target, area.left, y), index, static_cast<std::size_t>(area.right - area.left));
}

// One axis of a line: where it starts, which way it goes, and the half-open
// range of coordinates the surface has on it.
struct Axis {
    int start;
    int step;  // +1 or -1
    int low;
    int high;
    bool holds(int c) const { return c >= low && c < high; }
};

}  // namespace

void surface_put_pixel(Surface target, std::int16_t x, std::int16_t y, std::uint8_t index) {
    if (inside(target, x, y)) *pixel_at(target, x, y) = index;
}

std::uint8_t surface_get_pixel(Surface target, std::int16_t x, std::int16_t y) {
    return inside(target, x, y) ? *pixel_at(target, x, y) : 0;
}

void surface_line(Surface target, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                  std::uint8_t index) {
    const SurfaceArea all = surface_clip(target, 0, 0, screen_width, surface_max_lines);
    if (surface_area_empty(all)) return;
    const int dx = std::abs(x2 - x1);
    const int dy = std::abs(y2 - y1);
    if (dx == 0 && dy == 0) {
        surface_put_pixel(target, x1, y1, index);
        return;
    }
    const Axis x_axis{x1, x2 >= x1 ? 1 : -1, all.left, all.right};
    const Axis y_axis{y1, y2 >= y1 ? 1 : -1, all.top, all.bottom};
    const bool x_major = dx >= dy;
    const Axis& along = x_major ? x_axis : y_axis;
    const Axis& across = x_major ? y_axis : x_axis;
    const int length = std::max(dx, dy);
    const int rise = std::min(dx, dy);

    // Only the steps whose long-axis coordinate is on the surface are walked,
    // so a line of any length costs at most 320 steps.
    int first = 0;
    int last = length;
    if (along.step > 0) {
        first = std::max(first, along.low - along.start);
        last = std::min(last, along.high - 1 - along.start);
    } else {
        first = std::max(first, along.start - (along.high - 1));
        last = std::min(last, along.start - along.low);
    }
    if (first > last) return;

    // The short-axis offset of step i is floor(numerator / period) with
    // numerator = 2 * i * rise + length; it is carried from step to step.
    const std::int64_t period = 2 * std::int64_t{length};
    const std::int64_t numerator = 2 * std::int64_t{first} * rise + length;
    auto offset = static_cast<int>(numerator / period);
    std::int64_t remainder = numerator % period;
    for (int i = first; i <= last; ++i) {
        const int a = along.start + along.step * i;
        const int b = across.start + across.step * offset;
        if (across.holds(b)) *(x_major ? pixel_at(target, a, b) : pixel_at(target, b, a)) = index;
        remainder += 2 * rise;
        if (remainder >= period) {
            remainder -= period;
            ++offset;
        }
    }
}

void surface_fill_rect(Surface target, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                       std::uint8_t index) {
    fill_inclusive(target, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), index);
}

void surface_rect(Surface target, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                  std::uint8_t index) {
    const int left = std::min(x1, x2);
    const int right = std::max(x1, x2);
    const int top = std::min(y1, y2);
    const int bottom = std::max(y1, y2);
    fill_inclusive(target, left, top, right, top, index);
    fill_inclusive(target, left, bottom, right, bottom, index);
    fill_inclusive(target, left, top + 1, left, bottom - 1, index);
    fill_inclusive(target, right, top + 1, right, bottom - 1, index);
}

void surface_draw_char(Surface target, std::int16_t x, std::int16_t y, std::uint8_t code, std::uint8_t index,
                       bool transparent) {
    const SurfaceArea area = surface_clip(target, x, y, 8, 8);
    if (surface_area_empty(area)) return;
    // The code is a signed byte, as draw_char takes it.
    const std::uint8_t* rows = rom_font + static_cast<std::int8_t>(code) * 8;
    for (int row = area.top; row < area.bottom; ++row) {
        const std::uint8_t bits = rows[row - y];
        for (int column = area.left; column < area.right; ++column) {
            std::uint8_t* pixel = pixel_at(target, column, row);
            if (bits & (0x80 >> (column - x)))
                *pixel = index;
            else if (!transparent)
                *pixel = 0;
        }
    }
}

void surface_draw_text(Surface target, std::int16_t x, std::int16_t y, std::uint8_t index, const char* text,
                       bool transparent) {
    if (!text) return;
    for (int i = 0; text[i] != '\0'; ++i) {
        const int left = x + 8 * i;
        if (left >= screen_width) return;  // the rest lies further right still
        if (left > -8)
            surface_draw_char(target, static_cast<std::int16_t>(left), y, static_cast<std::uint8_t>(text[i]), index,
                              transparent);
    }
}

}  // namespace drowsmere
