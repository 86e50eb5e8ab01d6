/*
 * The checkerboard clears double_buffer to the second colour, then writes just the filled squares,
 * in the first colour, to the target it is given. Drawn into double_buffer itself that makes the
 * whole board; a separate target shows the two writes apart.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "effects/checkerboard.h"
#include "support/guest_run.h"
#include "toolkit/frame_buffer.h"

using namespace drowsmere;
using namespace effects;

namespace {

using testing_support::GuestMachine;

// 20x20 squares, the first one (at the top left) filled.
bool filled_square(int x, int y) { return (x / 20 + y / 20) % 2 == 0; }

TEST(Checkerboard, TwentyPixelSquaresInTheTwoColours) {
    GuestMachine guest;
    std::vector<std::uint8_t> image;
    guest.run([&] {
        dbuf_alloc(200);
        // 3 is neither colour, so a pixel the effect missed would fail the comparison below.
        dbuf_clear(3);
        checkerboard(double_buffer.block, 255, 254);
        image.assign(double_buffer.block, double_buffer.block + 64000);
        dbuf_free();
    });
    const auto at = [&](int x, int y) { return image[y * 320 + x]; };
    EXPECT_EQ(at(0, 0), 255);
    EXPECT_EQ(at(20, 0), 254);
    EXPECT_EQ(at(0, 20), 254);
    // Square column 319 / 20 = 15 plus square row 199 / 20 = 9 is 24, even, so filled.
    EXPECT_EQ(at(319, 199), 255);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) ASSERT_EQ(at(x, y), filled_square(x, y) ? 255 : 254) << x << "," << y;
    EXPECT_EQ(std::count(image.begin(), image.end(), 255), 80 * 400) << "80 white squares";
}

TEST(Checkerboard, AnotherTargetGetsOnlyTheFilledCellsWhileDoubleBufferIsCleared) {
    GuestMachine guest;
    // 9 is neither colour, so it marks the pixels left unwritten.
    std::vector<std::uint8_t> target(64000, 9);
    std::vector<std::uint8_t> cleared;
    guest.run([&] {
        dbuf_alloc(200);
        dbuf_clear(3);
        checkerboard(target.data(), 255, 254);
        cleared.assign(double_buffer.block, double_buffer.block + 64320);
        dbuf_free();
    });
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) ASSERT_EQ(target[y * 320 + x], filled_square(x, y) ? 255 : 9) << x << "," << y;
    EXPECT_TRUE(std::all_of(cleared.begin(), cleared.begin() + 64000, [](std::uint8_t p) { return p == 254; }));
    // Still 0 in bytes 64000-64319: neither the 3 nor the 254 got there.
    EXPECT_TRUE(std::all_of(cleared.begin() + 64000, cleared.end(), [](std::uint8_t p) { return p == 0; }))
        << "the spare line is not part of the clear";
}

}  // namespace
