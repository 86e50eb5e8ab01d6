// Pixels, rectangles and ROM-font text on any surface, clipped to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "support/guest_run.h"
#include "toolkit/clipped_draw.h"
#include "toolkit/draw.h"
#include "toolkit/frame_buffer.h"
#include "toolkit/hardware.h"

using namespace drowsmere;

namespace {

using testing_support::GuestMachine;

constexpr std::uint8_t backdrop = 9;
constexpr std::uint8_t ink = 7;

// A 64 KiB window of host memory: a store anywhere in it, wrapped or not, is seen.
struct Canvas {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(65'536, backdrop);
    Surface surface(std::uint16_t lines) { return {bytes.data(), lines}; }
    std::uint8_t at(int x, int y) const { return bytes[y * 320 + x]; }
    // Every byte of the window is ink where `inside` says, the backdrop elsewhere.
    template <typename Inside>
    void expect(Inside inside, const std::string& what) const {
        for (int i = 0; i < 65'536; ++i) {
            const int x = i % 320, y = i / 320;
            ASSERT_EQ(bytes[i], inside(x, y) ? ink : backdrop) << what << " at (" << x << ", " << y << ")";
        }
    }
};

TEST(SurfacePixel, StoresAndReadsOnlyOnTheSurface) {
    Canvas canvas;
    const Surface s = canvas.surface(10);
    surface_put_pixel(s, 0, 0, ink);
    surface_put_pixel(s, 319, 9, ink);
    // Each of these would land on the surface or next to it if it wrapped.
    surface_put_pixel(s, -1, 1, ink);
    surface_put_pixel(s, 320, 0, ink);
    surface_put_pixel(s, 0, 10, ink);
    surface_put_pixel(s, 5, -1, ink);
    surface_put_pixel(s, -32768, -32768, ink);
    canvas.expect([](int x, int y) { return (x == 0 && y == 0) || (x == 319 && y == 9); }, "pixels");
    EXPECT_EQ(surface_get_pixel(s, 319, 9), ink);
    EXPECT_EQ(surface_get_pixel(s, 1, 1), backdrop);
    EXPECT_EQ(surface_get_pixel(s, -1, 1), 0) << "off the surface reads 0, not (319, 0)";
    EXPECT_EQ(surface_get_pixel(s, 0, 10), 0) << "row 10 is not on a 10-row surface";
    EXPECT_EQ(surface_get_pixel(Surface{nullptr, 200}, 0, 0), 0);
}

struct RectCase {
    const char* where;
    int x1, y1, x2, y2;
};
// Rectangles on a 10-row surface: inside, across each edge, beyond a corner
// and given with their corners swapped.
constexpr RectCase rect_cases[] = {
    {"inside", 3, 2, 8, 6},      {"across the left edge", -4, 2, 5, 6}, {"across the right edge", 310, 1, 325, 4},
    {"across the top", 20, -3, 25, 3}, {"across the bottom", 40, 7, 45, 14}, {"covering all", -10, -10, 400, 40},
    {"corners swapped", 8, 6, 3, 2},  {"one pixel", 319, 9, 319, 9},        {"off to the right", 320, 0, 330, 9},
    {"a single row", 100, 5, 110, 5},
};

// A case's rectangle with its corners in order, both included.
struct Box {
    int left, top, right, bottom;
    explicit Box(const RectCase& c)
        : left(std::min(c.x1, c.x2)), top(std::min(c.y1, c.y2)), right(std::max(c.x1, c.x2)),
          bottom(std::max(c.y1, c.y2)) {}
    bool holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    bool on_border(int x, int y) const { return x == left || x == right || y == top || y == bottom; }
};

using RectCall = void (*)(Surface, std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::uint8_t);

// Draws every case with `draw` on a 10-row surface: ink exactly where
// `expected(box, x, y)` says on the surface, the backdrop everywhere else.
template <typename Expected>
void check_rect_cases(RectCall draw, Expected expected) {
    for (const RectCase& c : rect_cases) {
        Canvas canvas;
        draw(canvas.surface(10), static_cast<std::int16_t>(c.x1), static_cast<std::int16_t>(c.y1),
             static_cast<std::int16_t>(c.x2), static_cast<std::int16_t>(c.y2), ink);
        const Box box(c);
        canvas.expect([&](int x, int y) { return y < 10 && expected(box, x, y); }, c.where);
    }
}

TEST(SurfaceRect, FilledCoversTheRectangleWhereItIsOnTheSurface) {
    check_rect_cases(surface_fill_rect, [](const Box& box, int x, int y) { return box.holds(x, y); });
}

TEST(SurfaceRect, OutlineIsTheBorderWhereItIsOnTheSurface) {
    check_rect_cases(surface_rect,
                     [](const Box& box, int x, int y) { return box.holds(x, y) && box.on_border(x, y); });
}

TEST(SurfaceRect, ATallSurfaceKeepsTheRowsOfItsWindow) {
    // 204 rows fit whole in 64 KiB; the memory beyond them is never written.
    std::vector<std::uint8_t> memory(2 * 65'536, backdrop);
    surface_fill_rect(Surface{memory.data(), 300}, -1, -1, 320, 1000, ink);
    EXPECT_EQ(std::count(memory.begin(), memory.begin() + 204 * 320, ink), 204 * 320);
    EXPECT_EQ(std::count(memory.begin() + 204 * 320, memory.end(), backdrop), 2 * 65'536 - 204 * 320);
}

TEST(SurfaceRect, TheOutlineOfAnInsideRectangleByHand) {
    Canvas canvas;
    surface_rect(canvas.surface(10), 2, 1, 5, 3, ink);
    const char* rows[] = {"........", "..####..", "..#..#..", "..####..", "........"};
    for (int y = 0; y < 5; ++y) {
        std::string got;
        for (int x = 0; x < 8; ++x) got += canvas.at(x, y) == ink ? '#' : '.';
        EXPECT_EQ(got, rows[y]) << "row " << y;
    }
}

// Glyphs partly off each edge and corner show the part of the same glyph,
// drawn whole in the middle of the screen by draw_char, that is on the surface.
TEST(SurfaceText, AGlyphOffAnEdgeShowsItsVisiblePart) {
    struct Case {
        const char* where;
        int x, y;
    };
    constexpr Case cases[] = {
        {"left", -3, 4},        {"right", 316, 4},          {"top", 50, -5},         {"bottom", 50, 7},
        {"top-left", -6, -6},   {"bottom-right", 318, 8},   {"whole", 100, 1},       {"gone left", -8, 0},
        {"gone below", 0, 10},  {"gone right", 320, 0},
    };
    constexpr int whole_x = 150, whole_y = 100;
    GuestMachine guest;
    guest.run([&] {
        for (bool transparent : {false, true}) {
            for (std::uint8_t code : {std::uint8_t{'R'}, std::uint8_t{'%'}}) {
                std::fill(screen, screen + 65'536, backdrop);
                draw_char(whole_x, whole_y, code, ink, transparent);
                for (const Case& c : cases) {
                    Canvas canvas;
                    surface_draw_char(canvas.surface(10), static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y),
                                      code, ink, transparent);
                    for (int i = 0; i < 65'536; ++i) {
                        const int x = i % 320, y = i / 320;
                        const bool in_cell = y < 10 && x >= c.x && x < c.x + 8 && y >= c.y && y < c.y + 8;
                        const std::uint8_t want =
                            in_cell ? screen[(whole_y + y - c.y) * 320 + whole_x + x - c.x] : backdrop;
                        ASSERT_EQ(canvas.bytes[i], want) << c.where << ", code " << int(code)
                                                        << (transparent ? " transparent" : " opaque") << " at (" << x
                                                        << ", " << y << ")";
                    }
                }
            }
        }
    });
}

TEST(SurfaceText, CharactersRunOffTheRightEdgeAndInFromTheLeft) {
    GuestMachine guest;
    guest.run([] {
        std::fill(screen, screen + 65'536, backdrop);
        draw_text(100, 100, ink, "ABCD", false);
        Canvas canvas;
        // "ABCD" from x = -12: A wholly off, B shows its right half, C at 4, D at 12.
        surface_draw_text(canvas.surface(10), -12, 0, ink, "ABCD", false);
        // And from x = 310: A whole at 310-317, then B's first two columns.
        surface_draw_text(canvas.surface(10), 310, 0, ink, "ABCD", false);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(canvas.at(x, y), screen[(100 + y) * 320 + 112 + x]) << "left, (" << x << ", " << y << ")";
            for (int x = 310; x < 320; ++x)
                ASSERT_EQ(canvas.at(x, y), screen[(100 + y) * 320 + 100 + x - 310]) << "right, (" << x << ", " << y << ")";
        }
        for (int x = 20; x < 310; ++x) ASSERT_EQ(canvas.at(x, 0), backdrop) << "between, x " << x;
        for (int i = 8 * 320; i < 65'536; ++i) ASSERT_EQ(canvas.bytes[i], backdrop) << "nothing wraps, offset " << i;
        surface_draw_text(canvas.surface(10), 0, 0, ink, nullptr, false);
    });
}

TEST(SurfaceDrawing, ABufferWithoutABlockDrawsNothing) {
    GuestMachine guest;
    guest.run([] {
        std::fill(screen, screen + 65'536, backdrop);
        ASSERT_EQ(double_buffer.block, nullptr);
        const Surface none = surface_of(double_buffer);
        surface_put_pixel(none, 1, 1, ink);
        surface_line(none, 0, 0, 100, 100, ink);
        surface_rect(none, 0, 0, 10, 10, ink);
        surface_fill_rect(none, 0, 0, 10, 10, ink);
        surface_draw_text(none, 0, 0, ink, "x", false);
        EXPECT_EQ(surface_get_pixel(none, 1, 1), 0);
        EXPECT_EQ(std::count(screen, screen + 65'536, backdrop), 65'536);
    });
}

TEST(SurfaceDrawing, TheScreenAndABufferAreTheirImages) {
    GuestMachine guest;
    guest.run([] {
        ASSERT_TRUE(dbuf_alloc(50));
        std::fill(double_buffer.block, double_buffer.block + 51 * 320, backdrop);
        surface_fill_rect(surface_of(double_buffer), 0, 0, 319, 400, ink);
        EXPECT_EQ(std::count(double_buffer.block, double_buffer.block + 51 * 320, ink), 50 * 320)
            << "the spare line is not part of the image";
        std::fill(screen, screen + 65'536, backdrop);
        surface_fill_rect(screen_surface(), -5, -5, 400, 400, ink);
        EXPECT_EQ(std::count(screen, screen + 65'536, ink), 64'000) << "the screen's 200 rows";
        dbuf_free();
    });
}

}  // namespace
