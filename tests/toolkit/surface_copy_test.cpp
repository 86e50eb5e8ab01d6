// Copying rectangles between surfaces and within one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "support/guest_run.h"
#include "toolkit/frame_buffer.h"
#include "toolkit/hardware.h"
#include "toolkit/surface_copy.h"

using namespace drowsmere;

namespace {

using testing_support::GuestMachine;

// Values run from 1 to 250, so a copied pixel can never pass for the backdrop of 255. One step
// right adds 3 and one row down adds 7 (modulo 250), so a copy that is one pixel off shows up. The
// pixel at (10, 20) gives 1 + (30 + 140) % 250 = 171.
std::uint8_t source_value(int x, int y) { return static_cast<std::uint8_t>(1 + (x * 3 + y * 7) % 250); }
constexpr std::uint8_t backdrop = 255;

// x and y place the top left corner on the destination, source_x and source_y on the source. Any
// of them may be negative or past an edge, and width and height may be zero or less.
struct Copy {
    const char* what;
    int x, y, source_x, source_y, width, height;
};

// What the destination should hold, worked out pixel by pixel from copies of
// both surfaces taken before the copy: a pixel inside the destination
// rectangle whose source pixel lies on the source surface takes that pixel's
// old value; every other byte keeps its own.
std::vector<std::uint8_t> expected_after(const std::vector<std::uint8_t>& destination, int destination_lines,
                                         const std::vector<std::uint8_t>& source, int source_lines, const Copy& c) {
    // Starting from the old destination means every byte the copy should leave alone is compared
    // too, including those past destination_lines.
    std::vector<std::uint8_t> out = destination;
    for (int y = 0; y < destination_lines; ++y) {
        for (int x = 0; x < 320; ++x) {
            const int u = x - c.x, v = y - c.y;  // position inside the rectangle
            // This test also covers empty rectangles: with a width of 0 or a height of -1 no u or
            // v can pass, so nothing changes.
            if (u < 0 || u >= c.width || v < 0 || v >= c.height) continue;
            const int sx = c.source_x + u, sy = c.source_y + v;
            // Clipping at the source must not shift the picture. With source corner (-5, -3) and
            // destination corner (100, 100), the pixel at (104, 103) would read column -1 and is
            // skipped, while (105, 103) reads source (0, 0).
            if (sx < 0 || sx >= 320 || sy < 0 || sy >= source_lines) continue;
            out[y * 320 + x] = source[sy * 320 + sx];
        }
    }
    return out;
}

// Narrows the int fields to the 16-bit arguments; the coordinates and sizes in the tables lie
// between -7 and 320, so none of them changes value.
void run_copy(Surface destination, Surface source, const Copy& c) {
    surface_copy_rect(destination, static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y), source,
                      static_cast<std::int16_t>(c.source_x), static_cast<std::int16_t>(c.source_y),
                      static_cast<std::int16_t>(c.width), static_cast<std::int16_t>(c.height));
}

TEST(SurfaceCopyRect, BetweenBuffersClipsAgainstBoth) {
    // A 40-line source buffer onto the 200-line double buffer.
    constexpr Copy cases[] = {
        {"inside both", 10, 20, 5, 6, 30, 12},
        {"source rectangle off its left and top", 100, 100, -5, -3, 20, 10},
        {"source rectangle below its 40 lines", 0, 0, 200, 30, 50, 25},
        {"source rectangle off its right", 50, 50, 300, 0, 40, 5},
        {"destination off the left and top", -7, -4, 0, 0, 20, 10},
        {"destination past the right and bottom", 310, 195, 0, 0, 30, 30},
        {"clipped on both at once", -3, 190, 310, -2, 40, 40},
        {"wholly off the destination", 320, 0, 0, 0, 10, 10},
        {"wholly off the source", 0, 0, 0, 40, 10, 10},
        {"no width", 0, 0, 0, 0, 0, 10},
        {"negative height", 0, 0, 0, 0, 10, -1},
        {"the whole source", 0, 0, 0, 0, 320, 40},
    };
    GuestMachine guest;
    guest.run([&] {
        FrameBuffer small{nullptr, 0, 0};
        ASSERT_TRUE(frame_buffer_alloc(small, 40));
        ASSERT_TRUE(dbuf_alloc(200));
        // Filled once for all the cases: the copy must not alter its source, and the check at the
        // end of each case holds it to that.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 320; ++x) small.block[y * 320 + x] = source_value(x, y);
        const std::vector<std::uint8_t> source(small.block, small.block + 40 * 320);
        for (const Copy& c : cases) {
            // Each case needs a fresh backdrop, or pixels left by the case before would be taken
            // for copied ones. The 201st row lies below the 200 lines handed to expected_after, so
            // it must come back untouched, and a copy running past the bottom edge is caught
            // there.
            std::fill(double_buffer.block, double_buffer.block + 201 * 320, backdrop);
            const std::vector<std::uint8_t> before(double_buffer.block, double_buffer.block + 201 * 320);
            run_copy(surface_of(double_buffer), surface_of(small), c);
            const std::vector<std::uint8_t> after(double_buffer.block, double_buffer.block + 201 * 320);
            ASSERT_EQ(after, expected_after(before, 200, source, 40, c)) << c.what;
            ASSERT_EQ(std::vector<std::uint8_t>(small.block, small.block + 40 * 320), source)
                << c.what << ": the source is only read";
        }
        frame_buffer_free(small);
        dbuf_free();
    });
}

TEST(SurfaceCopyRect, OverlappingWithinOneSurfaceCopiesAsMemmove) {
    // Shifts in every direction, by less than the rectangle, so that the
    // rectangle overlaps itself; the last ones also run off the edges.
    constexpr Copy cases[] = {
        {"down and right", 11, 21, 10, 20, 40, 30},  {"up and left", 9, 19, 10, 20, 40, 30},
        {"right only", 15, 20, 10, 20, 40, 30},      {"left only", 5, 20, 10, 20, 40, 30},
        {"down only", 10, 23, 10, 20, 40, 30},       {"up only", 10, 17, 10, 20, 40, 30},
        {"down and left", 3, 22, 10, 20, 40, 30},    {"up and right", 17, 18, 10, 20, 40, 30},
        {"onto itself", 10, 20, 10, 20, 40, 30},     {"full rows down", 0, 1, 0, 0, 320, 199},
        {"full rows up", 0, 0, 0, 1, 320, 199},      {"down past the bottom", 300, 190, 295, 185, 30, 30},
        {"up past the top", -2, -3, 0, 0, 30, 30},
    };
    GuestMachine guest;
    guest.run([&] {
        for (const Copy& c : cases) {
            // The picture is drawn again for each case because the copy before it changed the very
            // surface it read from.
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 320; ++x) screen[y * 320 + x] = source_value(x, y);
            // The snapshot takes in all 65,536 bytes, 1,536 more than the 200 visible rows, so a
            // write past the bottom shows as a difference. It serves as both old destination and
            // old source in the expectation, which is what makes the expected result that of
            // memmove.
            const std::vector<std::uint8_t> before(screen, screen + 65'536);
            run_copy(screen_surface(), screen_surface(), c);
            ASSERT_EQ(std::vector<std::uint8_t>(screen, screen + 65'536), expected_after(before, 200, before, 200, c))
                << c.what;
        }
    });
}

TEST(SurfaceCopyRect, TwoSurfacesOverTheSameMemoryOverlapAsMemmove) {
    // The second surface starts five rows into the screen: copying its rows
    // onto the screen's moves the picture up or down inside one memory.
    GuestMachine guest;
    guest.run([] {
        // This surface covers screen rows 5 to 104, so it shares rows 5 to 99 with the first 100
        // rows of the screen.
        const Surface lower{screen + 5 * 320, 100};
        for (const bool up : {true, false}) {
            // The pattern repeats only every 251 bytes, and a shift of five rows is 1,600 bytes,
            // which is 94 more than a multiple of 251. Every byte therefore differs from the one
            // five rows away, and an unmoved byte cannot look right.
            for (int i = 0; i < 65'536; ++i) screen[i] = static_cast<std::uint8_t>(i * 13 % 251);
            const std::vector<std::uint8_t> before(screen, screen + 65'536);
            std::vector<std::uint8_t> want = before;
            for (int i = 0; i < 100 * 320; ++i) {
                if (up)
                    want[i] = before[5 * 320 + i];
                else
                    want[5 * 320 + i] = before[i];
            }
            // Both rectangles start at (0, 0) of their own surface, so the coordinates say nothing
            // about the overlap; only the block addresses do. Moving up needs the rows taken from
            // the top and moving down from the bottom, or rows would be overwritten before they
            // are read.
            if (up)
                surface_copy_rect(screen_surface(), 0, 0, lower, 0, 0, 320, 100);
            else
                surface_copy_rect(lower, 0, 0, screen_surface(), 0, 0, 320, 100);
            ASSERT_EQ(std::vector<std::uint8_t>(screen, screen + 65'536), want) << (up ? "up" : "down");
        }
    });
}

TEST(SurfaceCopyRect, AMissingBlockCopiesNothing) {
    GuestMachine guest;
    guest.run([] {
        std::fill(screen, screen + 65'536, backdrop);
        // The two copies below only test a missing block while this holds, so it is checked first.
        ASSERT_EQ(double_buffer.block, nullptr);
        // The null block is tried as source and then as destination. The first call would show on
        // the screen if it wrote anything; after the second the screen, now the source, must still
        // be all backdrop.
        surface_copy_rect(screen_surface(), 0, 0, surface_of(double_buffer), 0, 0, 320, 200);
        surface_copy_rect(surface_of(double_buffer), 0, 0, screen_surface(), 0, 0, 320, 200);
        EXPECT_EQ(std::count(screen, screen + 65'536, backdrop), 65'536);
    });
}

}  // namespace
