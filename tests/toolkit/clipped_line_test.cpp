// Lines on any surface, clipped to it: exactly the line's pixels that lie on
// the surface are drawn, and nothing wraps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "toolkit/clipped_draw.h"

using namespace drowsmere;

namespace {

using Point = std::pair<int, int>;
using Points = std::set<Point>;

constexpr std::uint8_t backdrop = 9;
constexpr std::uint8_t ink = 7;

// A whole 64 KiB window of host memory, so that a stray or wrapped store
// anywhere in it is seen.
struct Canvas {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(65'536, backdrop);
    Surface surface(std::uint16_t lines) { return {bytes.data(), lines}; }
    Points inked() const {
        Points out;
        for (int i = 0; i < 65'536; ++i)
            if (bytes[i] == ink) out.insert({i % 320, i / 320});
        return out;
    }
    bool untouched() const {
        for (std::uint8_t v : bytes)
            if (v != backdrop) return false;
        return true;
    }
};

Points drawn(std::uint16_t lines, int x1, int y1, int x2, int y2) {
    Canvas canvas;
    surface_line(canvas.surface(lines), static_cast<std::int16_t>(x1), static_cast<std::int16_t>(y1),
                 static_cast<std::int16_t>(x2), static_cast<std::int16_t>(y2), ink);
    return canvas.inked();
}

// The whole line on an unbounded plane, from the ideal line's rounded
// positions: along the longer axis one pixel a step, across it the exact
// fraction i * short / long, a half rounding toward the far end.
Points full_line(int x1, int y1, int x2, int y2) {
    const int dx = std::abs(x2 - x1);
    const int dy = std::abs(y2 - y1);
    const int sx = x2 >= x1 ? 1 : -1;
    const int sy = y2 >= y1 ? 1 : -1;
    const int length = std::max(dx, dy);
    Points out;
    for (int i = 0; i <= length; ++i) {
        const double fraction = length == 0 ? 0.0 : static_cast<double>(i) * std::min(dx, dy) / length;
        const int across = static_cast<int>(std::floor(fraction + 0.5));
        if (dx >= dy)
            out.insert({x1 + sx * i, y1 + sy * across});
        else
            out.insert({x1 + sx * across, y1 + sy * i});
    }
    return out;
}

Points cropped(const Points& points, int lines) {
    Points out;
    for (const Point& p : points)
        if (p.first >= 0 && p.first < 320 && p.second >= 0 && p.second < lines) out.insert(p);
    return out;
}

TEST(SurfaceLine, EachEdgeAndCornerKeepsTheVisiblePixels) {
    // On a surface of 10 rows. Worked by hand from the line's definition:
    // e.g. (-2, 0)-(2, 1) has dx 4, dy 1 and rows floor((2i + 4) / 8) for
    // i = 0..4: 0, 0, 1, 1, 1, so its pixels at x = -2..2 are at rows 0 0 1 1 1.
    struct Case {
        const char* edge;
        int x1, y1, x2, y2;
        Points visible;
    };
    const Case cases[] = {
        {"left", -2, 0, 2, 1, {{0, 1}, {1, 1}, {2, 1}}},
        {"left, drawn the other way: the half rounds toward the far end", 2, 1, -2, 0, {{2, 1}, {1, 1}, {0, 0}}},
        {"right", 317, 5, 322, 7, {{317, 5}, {318, 5}, {319, 6}}},
        {"top, steep", 5, -3, 6, 2, {{6, 0}, {6, 1}, {6, 2}}},
        {"bottom, steep and leftward", 100, 7, 97, 12, {{100, 7}, {99, 8}, {99, 9}}},
        {"top-left corner", -3, -3, 2, 2, {{0, 0}, {1, 1}, {2, 2}}},
        {"bottom-right corner", 318, 8, 321, 11, {{318, 8}, {319, 9}}},
        {"out through the top-right corner", 316, 3, 322, -3, {{316, 3}, {317, 2}, {318, 1}, {319, 0}}},
        {"bottom-left corner, from outside", -2, 11, 1, 8, {{0, 9}, {1, 8}}},
        {"past the top-left corner, missing it", -3, 2, 2, -3, {}},
        {"below the surface", 0, 10, 319, 10, {}},
        {"one pixel, inside", 319, 9, 319, 9, {{319, 9}}},
        {"one pixel, just right of the surface", 320, 9, 320, 9, {}},
        {"one pixel, just below the surface", 0, 10, 0, 10, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(drawn(10, c.x1, c.y1, c.x2, c.y2), c.visible) << c.edge;
}

TEST(SurfaceLine, LinesAcrossTheWholeSurfaceKeepEveryPixelOnIt) {
    Points row;
    for (int x = 0; x < 320; ++x) row.insert({x, 4});
    EXPECT_EQ(drawn(10, -5, 4, 324, 4), row);
    EXPECT_EQ(drawn(10, 30000, 4, -30000, 4), row);

    Points column;
    for (int y = 0; y < 10; ++y) column.insert({7, y});
    EXPECT_EQ(drawn(10, 7, -100, 7, 100), column);

    // From the far corners of the coordinate range: the diagonal through (0, 0).
    Points diagonal;
    for (int i = 0; i < 200; ++i) diagonal.insert({i, i});
    EXPECT_EQ(drawn(200, -32768, -32768, 32767, 32767), diagonal);
}

TEST(SurfaceLine, RowsPastTheWindowAreNotOnTheSurface) {
    // Row 204 would reach past 64 KiB: a surface keeps at most 204 whole rows,
    // whatever it says. Twice the window is there, so a store past it is seen.
    std::vector<std::uint8_t> memory(2 * 65'536, backdrop);
    surface_line(Surface{memory.data(), 1000}, 300, 0, 300, 400, ink);
    for (std::size_t i = 0; i < memory.size(); ++i) {
        const auto x = static_cast<int>(i % 320), y = static_cast<int>(i / 320);
        ASSERT_EQ(memory[i], x == 300 && y < 204 ? ink : backdrop) << "(" << x << ", " << y << ")";
    }
}

TEST(SurfaceLine, MatchesTheFullLineCroppedForLinesEverywhere) {
    // Ends spread well beyond every edge of a 320 x 200 surface, from a fixed
    // sequence so that every run checks the same lines.
    std::uint32_t state = 12345;
    auto next = [&](int low, int high) {
        state = state * 1103515245u + 12345u;
        return low + static_cast<int>((state >> 8) % static_cast<std::uint32_t>(high - low + 1));
    };
    for (int n = 0; n < 400; ++n) {
        const int x1 = next(-400, 720), y1 = next(-300, 500), x2 = next(-400, 720), y2 = next(-300, 500);
        ASSERT_EQ(drawn(200, x1, y1, x2, y2), cropped(full_line(x1, y1, x2, y2), 200))
            << "(" << x1 << ", " << y1 << ") - (" << x2 << ", " << y2 << ")";
    }
}

TEST(SurfaceLine, ASurfaceWithoutPixelsDrawsNothing) {
    surface_line(Surface{nullptr, 200}, 0, 0, 319, 199, ink);
    Canvas canvas;
    surface_line(canvas.surface(0), 0, 0, 319, 199, ink);
    EXPECT_TRUE(canvas.untouched()) << "a surface of no rows";
}

}  // namespace
