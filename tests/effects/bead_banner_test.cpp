// The bead banner: where its first beads land, how far it reaches, its random
// draws, its pacing, the key, and the gray ramp it borrows from the default
// palette.
#include <gtest/gtest.h>

#include <algorithm>

#include "effects/bead_banner.h"
#include "effects/recorded_run.h"
#include "pc/default_palette.h"
#include "pc/timeline.h"
#include "support/fresh_guest.h"
#include "support/guest_run.h"
#include "toolkit/frame_buffer.h"
#include "toolkit/random.h"

using namespace drowsmere;
using namespace effects;

namespace {

using testing_support::GuestMachine;

constexpr std::uint8_t untouched = 7;  // no shade + 16 is 7

// The generator's state after `draws` draws from the unseeded state 1,
// worked out apart from the toolkit's generator.
std::uint32_t state_after_draws(int draws) {
    std::uint32_t state = 1;
    for (int i = 0; i < draws; ++i) state = state * 214013u + 2531011u;
    return state;
}

struct BannerRun {
    testing_support::GuestResult result;
    std::vector<std::uint8_t> image;  // double_buffer's 64,000 bytes afterwards
    std::uint32_t random_state_after = 0;
    std::vector<testing_support::RecordedFrame> shown;
};

BannerRun run_banner(std::uint8_t block, std::uint16_t frames, pc::Time key_at = testing_support::no_key) {
    BannerRun run;
    testing_support::fresh_guest_state();
    auto recorded = testing_support::run_recorded([&] {
        set_video_mode(0x13);
        dbuf_alloc(200);
        dbuf_clear(untouched);
        bead_banner(block, 140, frames);
        run.image.assign(double_buffer.block, double_buffer.block + 64000);
        dbuf_free();
    }, key_at);
    run.result = recorded.result;
    run.random_state_after = random_state;
    run.shown = std::move(recorded.distinct);
    return run;
}

std::uint8_t pixel(const std::vector<std::uint8_t>& image, int x, int y) { return image[y * 320 + x]; }

TEST(BeadBanner, TheFirstBeadIsCellFourOfRowZeroJitteredByTheNinthAndTenthDraws) {
    const BannerRun run = run_banner(0, 1);
    // Draws from state 1: 41 18467 6334 26500 19169 15724 11478 29358 26962
    // 24464 ... Cells 0-3 are empty but take draws 1-8; cell 4 gets
    // jx = 26962 mod 4 = 2 and jy = 24464 mod 4 = 0: its bead's corner is
    // (42, 140). Nothing else reaches x < 51 on rows 140-149.
    struct Pixel {
        int bx, by;
        std::uint8_t value;
    };
    const Pixel pixels[] = {
        {0, 0, untouched}, {3, 0, 23 + 16}, {5, 0, 22 + 16}, {6, 0, untouched}, {2, 1, 25 + 16},
        {0, 4, 23 + 16},   {2, 4, 29 + 16}, {8, 2, 19 + 16}, {4, 9, 17 + 16},   {0, 9, untouched},
        {1, 8, untouched}, {8, 7, 16 + 16},
    };
    for (const Pixel& p : pixels) EXPECT_EQ(pixel(run.image, 42 + p.bx, 140 + p.by), p.value) << p.bx << "," << p.by;
    for (int y = 140; y < 150; ++y)
        for (int x = 0; x < 42; ++x) ASSERT_EQ(pixel(run.image, x, y), untouched) << x << "," << y;
    EXPECT_EQ(run.random_state_after, state_after_draws(2 * 160)) << "two draws for each of the 160 cells";
}

TEST(BeadBanner, AHundredFramesReachRows140To192AndColumns40To292) {
    const BannerRun run = run_banner(0, 100);
    int left = 320, right = -1, top = 200, bottom = -1;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const std::uint8_t p = pixel(run.image, x, y);
            if (p == untouched) continue;
            ASSERT_GE(p, 32);
            ASSERT_LE(p, 45);
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    // Text columns 4-28 and rows 0-4 of 10-pixel cells, plus up to 3 pixels of jitter.
    EXPECT_EQ(left, 40);
    EXPECT_EQ(right, 292);
    EXPECT_EQ(top, 140);
    EXPECT_EQ(bottom, 192);
    EXPECT_EQ(run.random_state_after, state_after_draws(100 * 2 * 160));
}

TEST(BeadBanner, OffsetsWrapWithinTheBuffersWindow) {
    // Moving the banner down by T rows moves every write by T x 320 modulo
    // 65,536; at T = 190 its lower rows run off the end of the window and
    // come back at its start, some of them in the middle of a bead row.
    constexpr std::uint16_t moved = 190;
    std::vector<std::uint8_t> at_top, at_moved;
    GuestMachine guest;
    guest.run([&] {
        dbuf_alloc(200);
        for (auto [top, image] : {std::pair{std::uint16_t{0}, &at_top}, std::pair{moved, &at_moved}}) {
            random_state = 1;
            std::fill_n(double_buffer.block, 65536, untouched);
            draw_bead_banner(0, top);
            image->assign(double_buffer.block, double_buffer.block + 65536);
        }
        dbuf_free();
    });
    bool wrapped = false;
    for (std::uint32_t o = 0; o < 65536; ++o) {
        const auto shifted = static_cast<std::uint16_t>(o + moved * 320);
        ASSERT_EQ(at_moved[shifted], at_top[o]) << "offset " << o;
        wrapped = wrapped || (at_top[o] != untouched && shifted < o);
    }
    EXPECT_TRUE(wrapped);
}

TEST(BeadBanner, EachFrameIsPresentedAfterARetraceAndLastsOneTick) {
    const BannerRun run = run_banner(0, 3);
    // From the moment of boot: draw, retrace 1, present, tick 1; then two
    // frames of one tick each.
    EXPECT_EQ(run.result.time_after, 3 * pc::timeline::tick_period);
    ASSERT_EQ(run.shown.size(), 4u) << "the empty screen, then each of the three frames";
    EXPECT_EQ(run.shown[1].retrace, 2u) << "the first present follows retrace 1";
    EXPECT_EQ(run.shown.back().memory, run.image);
}

TEST(BeadBanner, AKeyWaitingAtTheStartDrawsNothing) {
    const BannerRun run = run_banner(0, 100, 0);
    EXPECT_TRUE(std::all_of(run.image.begin(), run.image.end(), [](std::uint8_t p) { return p == untouched; }));
    EXPECT_EQ(run.random_state_after, 1u);
    EXPECT_EQ(run.result.time_after, 0);
}

TEST(BeadBanner, AKeyStopsItAtTheNextFrame) {
    // Frame j tests the key at tick j - 1, so a key at tick 4.5 lets 5 frames through.
    const BannerRun run = run_banner(0, 100, 4 * pc::timeline::tick_period + pc::timeline::tick_period / 2);
    EXPECT_EQ(run.random_state_after, state_after_draws(5 * 2 * 160));
    EXPECT_EQ(run.result.time_after, 5 * pc::timeline::tick_period);
}

TEST(BeadBanner, NoFramesDrawNothingAndTakeNoTime) {
    const BannerRun run = run_banner(0, 0);
    EXPECT_TRUE(std::all_of(run.image.begin(), run.image.end(), [](std::uint8_t p) { return p == untouched; }));
    EXPECT_EQ(run.random_state_after, 1u);
    EXPECT_EQ(run.result.time_after, 0);
}

TEST(BeadBanner, ABlockBeyondTheTextIsEmptyButKeepsItsDrawsAndPacing) {
    const BannerRun run = run_banner(1, 2);
    EXPECT_TRUE(std::all_of(run.image.begin(), run.image.end(), [](std::uint8_t p) { return p == untouched; }));
    EXPECT_EQ(run.random_state_after, state_after_draws(2 * 2 * 160));
    EXPECT_EQ(run.result.time_after, 2 * pc::timeline::tick_period);
}

TEST(BeadBanner, TheRampIsSavedFromTheDefaultPaletteAndWrittenTo32Through45) {
    GuestMachine guest;
    guest.run([] {
        set_video_mode(0x13);
        const BannerRamp ramp = save_banner_ramp();
        // The picture's palette replaces the default one before the ramp goes back.
        for (int i = 0; i < 256; ++i) {
            const DacColour other{1, 2, 3};
            set_dac_entry(static_cast<std::uint8_t>(i), &other);
        }
        write_banner_ramp(ramp);
    });
    const pc::Palette& defaults = pc::vga_default_palette();
    const pc::Palette& dac = guest.machine.video().dac().entries();
    for (int i = 0; i < 14; ++i) EXPECT_EQ(dac[32 + i], defaults[16 + i]) << "entry " << 32 + i;
    // A gray ramp rising from black.
    EXPECT_EQ(dac[32], (pc::Rgb6{0, 0, 0}));
    for (int i = 33; i <= 45; ++i) {
        EXPECT_EQ(dac[i].red, dac[i].green);
        EXPECT_EQ(dac[i].red, dac[i].blue);
        EXPECT_GT(dac[i].red, dac[i - 1].red);
    }
    EXPECT_EQ(dac[31], (pc::Rgb6{1, 2, 3}));
    EXPECT_EQ(dac[46], (pc::Rgb6{1, 2, 3}));
}

}  // namespace
