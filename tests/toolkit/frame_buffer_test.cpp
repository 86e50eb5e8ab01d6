/*
 * Checks on a guest machine how the double buffer is allocated and which bytes clearing and
 * presenting it change. The tests share one `double_buffer`, whose block, line count and word
 * count dbuf_alloc sets and the later calls and checks rely on, so allocation comes first and each
 * successful one ends with dbuf_free. A row is 320 bytes, and the block has one row more than the
 * image.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "support/guest_run.h"
#include "toolkit/frame_buffer.h"
#include "toolkit/hardware.h"

using namespace drowsmere;

namespace {

using testing_support::GuestMachine;

TEST(FrameBuffer, AllocTakesOneSpareLineAndClearsTheImage) {
    GuestMachine guest;
    guest.run([&] {
        ASSERT_TRUE(dbuf_alloc(200));
        // 201 rows of 320 bytes, while the word count below covers only the 200 rows of the image:
        // 64,000 / 2.
        EXPECT_EQ(guest.machine.memory().size_of(double_buffer.block), 64'320u);
        EXPECT_EQ(double_buffer.lines, 200);
        EXPECT_EQ(double_buffer.words, 32'000);
        EXPECT_TRUE(std::all_of(double_buffer.block, double_buffer.block + 64'000, [](std::uint8_t b) { return b == 0; }));
        dbuf_free();
        EXPECT_EQ(guest.machine.memory().in_use(), 0u);
    });
}

TEST(FrameBuffer, ClearAndPresentNeverTouchTheSpareLine) {
    GuestMachine guest;
    guest.run([] {
        set_video_mode(0x13);
        ASSERT_TRUE(dbuf_alloc(200));
        // The spare line and the first screen byte after the image get values other than the clear
        // colour, so running over by a single byte is noticed.
        std::fill(double_buffer.block + 64'000, double_buffer.block + 64'320, std::uint8_t{0x5A});
        screen[64'000] = 0x33;
        dbuf_clear(9);
        EXPECT_EQ(double_buffer.block[63'999], 9);
        EXPECT_TRUE(std::all_of(double_buffer.block + 64'000, double_buffer.block + 64'320, [](std::uint8_t b) { return b == 0x5A; }));
        dbuf_present(double_buffer.block);
        EXPECT_EQ(screen[0], 9);
        EXPECT_EQ(screen[63'999], 9);
        EXPECT_EQ(screen[64'000], 0x33) << "a present moves exactly 64,000 bytes";
        dbuf_free();
    });
}

TEST(FrameBuffer, WordsAreTheSixteenBitProductHalved) {
    // 204 lines: 65,280 bytes, still in 16 bits; 205 lines wraps to 64 bytes.
    struct Case {
        std::uint16_t lines;
        std::uint16_t words;
    };
    for (const Case c : {Case{1, 160}, Case{200, 32'000}, Case{204, 32'640}, Case{205, 32}}) {
        GuestMachine guest;
        guest.run([&] {
            ASSERT_TRUE(dbuf_alloc(c.lines));
            EXPECT_EQ(double_buffer.words, c.words) << c.lines << " lines";
            dbuf_free();
        });
    }
}

TEST(FrameBuffer, FailedAllocLeavesLinesAndWords) {
    pc::MachineConfig config;
    // One byte less than 201 * 320, so 200 lines just fail, while 199 lines with their spare one
    // need 64,000 and fit.
    config.conventional_memory = 64'319;
    GuestMachine guest(config);
    guest.run([] {
        EXPECT_FALSE(dbuf_alloc(200));  // 64,320 bytes do not fit
        EXPECT_EQ(double_buffer.block, nullptr);
        // Both counts already describe the buffer that was asked for, so they do not show whether
        // there is one; only the return value and the block do.
        EXPECT_EQ(double_buffer.lines, 200);
        EXPECT_EQ(double_buffer.words, 32'000);
        EXPECT_TRUE(dbuf_alloc(199));  // 64,000 bytes fit
        dbuf_free();
    });
}

}  // namespace
