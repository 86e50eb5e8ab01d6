// Palette ranges, fades and rotation, each change landing on a retrace.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "pc/timeline.h"
#include "support/guest_run.h"
#include "toolkit/hardware.h"
#include "toolkit/palette_fades.h"

using namespace drowsmere;

namespace {

using testing_support::GuestMachine;
using testing_support::RecordingDisplay;

using Colours = std::array<DacColour, 256>;

// Braces refuse to narrow an int to a byte, so each component is cast by hand. The tests pass 0 to
// 63, the six bits a DAC component holds; a value past 255 would wrap modulo 256 without a word.
pc::Rgb6 rgb(int r, int g, int b) {
    return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)};
}
// Recorded frames hold pc::Rgb6 while the toolkit deals in DacColour, so comparisons bring both to
// the one type here.
pc::Rgb6 rgb(const DacColour& c) { return {c.red, c.green, c.blue}; }

DacColour dac(int r, int g, int b) {
    return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)};
}

// Goes through the toolkit's own read of the DAC, so it is called from inside guest.run, while the
// program is running.
DacColour entry(int i) {
    DacColour c;
    get_dac_entry(static_cast<std::uint8_t>(i), &c);
    return c;
}

// Gives all 256 entries one known colour, so an entry that a call should not have touched can be
// told. It waits for no retrace; the totals of frame periods expected below count on that.
void fill_dac(DacColour colour) {
    for (int i = 0; i < 256; ++i) set_dac_entry(static_cast<std::uint8_t>(i), &colour);
}

// A fade of N steps waits for N retraces and writes after each, so with one
// more wait the scan-outs are: the palette before it, then step 1 to N.
TEST(PaletteFadeIn, StepsFromBlackCoverEveryEntryOneRetraceEach) {
    // The components run in different ways (up, down and slowly up), so swapped components or a
    // shifted index would give a wrong colour.
    Colours to;
    for (int i = 0; i < 256; ++i) to[i] = dac(i % 64, 63 - i % 64, i / 4);
    GuestMachine guest;
    RecordingDisplay display;
    guest.machine.attach(display);
    const auto result = guest.run([&] {
        fill_dac(dac(1, 2, 3));
        palette_fade_in(to.data(), 0, 256, 4);
        wait_retrace();
    });
    ASSERT_EQ(display.frames.size(), 5u) << "one retrace a step, and the one after";
    EXPECT_EQ(display.frames[0].palette[0], rgb(1, 2, 3)) << "nothing changes before the first retrace";
    EXPECT_EQ(display.frames[0].palette[255], rgb(1, 2, 3));
    // Worked by hand, c * s / 4 rounded down: entry 0 goes to (0, 63, 0),
    // entry 100 to (36, 27, 25), entry 255 to (63, 0, 63).
    struct Expected {
        int step, index;
        pc::Rgb6 colour;
    };
    // Each step is a share of the target, not an addition to the step before it, and the odd
    // values show the difference. Green of entry 100 at step 2 is 27 * 2 / 4 = 13.5 -> 13, while
    // adding the rounded 27 / 4 = 6 twice would give 12.
    const Expected expected[] = {
        {1, 0, rgb(0, 15, 0)},   {2, 0, rgb(0, 31, 0)},    {4, 0, rgb(0, 63, 0)},
        {1, 100, rgb(9, 6, 6)},  {2, 100, rgb(18, 13, 12)}, {4, 100, rgb(36, 27, 25)},
        {1, 255, rgb(15, 0, 15)}, {2, 255, rgb(31, 0, 31)},  {4, 255, rgb(63, 0, 63)},
    };
    for (const Expected& e : expected)
        EXPECT_EQ(display.frames[e.step].palette[e.index], e.colour) << "step " << e.step << ", entry " << e.index;
    // At the last step c * 4 / 4 is c exactly, so no rounding may remain in any entry.
    for (int i = 0; i < 256; ++i) ASSERT_EQ(display.frames[4].palette[i], rgb(to[i])) << "the last step is the target";
    EXPECT_EQ(result.time_after, 5 * pc::timeline::frame_period);
}

TEST(PaletteFadeBetween, ComponentsMoveByTheStepsShareRoundedTowardZero) {
    Colours from{};
    Colours to{};
    // Red falls, green rises and blue has a single unit to go, which stays at 30 until the last
    // step because 1/4, 2/4 and 3/4 all round to 0.
    from[7] = dac(63, 0, 30);
    to[7] = dac(0, 63, 31);
    // A falling component tells rounding toward zero from rounding down: step 1 moves by -2.5,
    // which gives -2 and so 8, where rounding down would give -3 and so 7.
    from[8] = dac(10, 10, 0);
    to[8] = dac(0, 0, 0);
    GuestMachine guest;
    RecordingDisplay display;
    guest.machine.attach(display);
    guest.run([&] {
        fill_dac(dac(5, 5, 5));
        // Both arrays are indexed by DAC entry, not from the start of the range: entry 7 uses
        // from[7] and to[7]. The fade starts from `from`, whatever the DAC holds, so the (5, 5, 5)
        // there plays no part in the steps.
        palette_fade_between(from.data(), to.data(), 7, 2, 4);
        wait_retrace();
    });
    ASSERT_EQ(display.frames.size(), 5u);
    // Entry 7 over 4 steps: red 63 - 63s/4 (63/4 = 15.75 -> 15, 31.5 -> 31,
    // 47.25 -> 47), green 63s/4, blue 30 + s/4. Entry 8 falls by 10s/4
    // toward zero: 2.5 -> 2, 5, 7.5 -> 7, 10.
    const std::array<pc::Rgb6, 5> entry_7 = {rgb(5, 5, 5), rgb(48, 15, 30), rgb(32, 31, 30), rgb(16, 47, 30),
                                             rgb(0, 63, 31)};
    const std::array<pc::Rgb6, 5> entry_8 = {rgb(5, 5, 5), rgb(8, 8, 0), rgb(5, 5, 0), rgb(3, 3, 0), rgb(0, 0, 0)};
    // Frame 0 was shown before the first write, so the frame's index is also the step's number.
    for (int s = 0; s <= 4; ++s) {
        EXPECT_EQ(display.frames[s].palette[7], entry_7[s]) << "step " << s;
        EXPECT_EQ(display.frames[s].palette[8], entry_8[s]) << "step " << s;
        EXPECT_EQ(display.frames[s].palette[6], rgb(5, 5, 5)) << "outside the range, step " << s;
        EXPECT_EQ(display.frames[s].palette[9], rgb(5, 5, 5)) << "outside the range, step " << s;
    }
}

TEST(PaletteFadeBetween, NoStepsIsOneStepAndARangePast255StopsThere) {
    Colours white;
    white.fill(dac(63, 63, 63));
    GuestMachine guest;
    const auto result = guest.run([&] {
        fill_dac(dac(0, 0, 0));
        // 250 + 100 would reach 349, so only 250 to 255 may turn white. Had the index wrapped
        // round instead, entries 0 to 93 would be white too, and the loop below looks at those as
        // well.
        palette_fade_in(white.data(), 250, 100, 0);
        for (int i = 0; i < 256; ++i)
            EXPECT_EQ(rgb(entry(i)), i >= 250 ? rgb(63, 63, 63) : rgb(0, 0, 0)) << "entry " << i;
    });
    EXPECT_EQ(result.time_after, pc::timeline::frame_period) << "one retrace";
}

TEST(PaletteRotate, TurnsTheRangeByAnyNumberOfPlaces) {
    GuestMachine guest;
    const auto result = guest.run([] {
        fill_dac(dac(1, 1, 1));
        // Entries 10-14 hold A-E, told apart by their red component.
        for (int i = 0; i < 5; ++i) {
            const DacColour c = dac(20 + i, 0, 0);
            set_dac_entry(static_cast<std::uint8_t>(10 + i), &c);
        }
        // Reads entries 9 to 15: the five that turn, with one neighbour on each side whose red
        // must stay 1.
        auto reds = [] {
            std::array<int, 7> out{};
            for (int i = 0; i < 7; ++i) out[i] = entry(9 + i).red;
            return out;
        };
        palette_rotate(10, 5, 1);  // the colours move up one: E A B C D
        EXPECT_EQ(reds(), (std::array<int, 7>{1, 24, 20, 21, 22, 23, 1}));
        palette_rotate(10, 5, -1);  // and back
        EXPECT_EQ(reds(), (std::array<int, 7>{1, 20, 21, 22, 23, 24, 1}));
        palette_rotate(10, 5, 7);  // 7 places in 5 are 2: D E A B C
        EXPECT_EQ(reds(), (std::array<int, 7>{1, 23, 24, 20, 21, 22, 1}));
        palette_rotate(10, 5, -12);  // -12 in 5 is -2: back to A B C D E
        EXPECT_EQ(reds(), (std::array<int, 7>{1, 20, 21, 22, 23, 24, 1}));
    });
    EXPECT_EQ(result.time_after, 4 * pc::timeline::frame_period) << "one retrace a rotation";
}

TEST(PaletteRotate, ARangeEndingAt255TurnsOnlyTheEntriesThatExist) {
    GuestMachine guest;
    guest.run([] {
        for (int i = 0; i < 256; ++i) {
            // Red is the index within a block of 64 and green the block's number, so all 256
            // colours differ and each one can be traced to the entry it came from.
            const DacColour c = dac(i % 64, i / 64, 0);
            set_dac_entry(static_cast<std::uint8_t>(i), &c);
        }
        palette_rotate(250, 100, 1);  // 250-255: 255's colour to 250
        EXPECT_EQ(rgb(entry(250)), rgb(255 % 64, 3, 0));
        for (int i = 251; i <= 255; ++i) EXPECT_EQ(rgb(entry(i)), rgb((i - 1) % 64, (i - 1) / 64, 0)) << "entry " << i;
        EXPECT_EQ(rgb(entry(249)), rgb(249 % 64, 3, 0));
        // Entry 0 is the one a range running on past 255 would reach first.
        EXPECT_EQ(rgb(entry(0)), rgb(0, 0, 0));
    });
}

TEST(PaletteRange, SetWritesTheRangeAfterARetraceAndGetReadsIt) {
    Colours colours;
    for (int i = 0; i < 256; ++i) colours[i] = dac(i % 64, 2, 3);
    GuestMachine guest;
    RecordingDisplay display;
    guest.machine.attach(display);
    const auto result = guest.run([&] {
        fill_dac(dac(9, 9, 9));
        // The array is read at the entry's own index here too: entry 16 takes colours[16], not
        // colours[0].
        palette_set_range(colours.data(), 16, 4);
        Colours read;
        // No DAC entry holds this colour, so it marks the places in the array that the read left
        // alone.
        read.fill(dac(60, 60, 60));
        // Asks for one entry more on each side than was set, so the edges of the written range are
        // read back as well.
        palette_get_range(read.data(), 15, 6);
        for (int i = 0; i < 256; ++i) {
            const pc::Rgb6 want = i >= 16 && i <= 19 ? rgb(i % 64, 2, 3) : rgb(9, 9, 9);
            ASSERT_EQ(rgb(entry(i)), want) << "entry " << i;
            ASSERT_EQ(rgb(read[i]), i >= 15 && i <= 20 ? want : rgb(60, 60, 60)) << "read " << i;
        }
        wait_retrace();
    });
    ASSERT_EQ(display.frames.size(), 2u);
    EXPECT_EQ(display.frames[0].palette[16], rgb(9, 9, 9)) << "written after the retrace, not before";
    EXPECT_EQ(display.frames[1].palette[16], rgb(16, 2, 3));
    EXPECT_EQ(result.time_after, 2 * pc::timeline::frame_period) << "its retrace and the test's";
}

}  // namespace
