// Brighten and fade: the values they reach, the rows they leave alone, their
// pacing and the key.
#include <gtest/gtest.h>

#include <algorithm>

#include "effects/brighten_fade.h"
#include "effects/recorded_run.h"
#include "pc/timeline.h"
#include "support/guest_run.h"
#include "toolkit/frame_buffer.h"
#include "toolkit/hardware.h"

using namespace drowsmere;
using namespace effects;

namespace {

using testing_support::GuestMachine;

// Every value 0-255 along each row, shifted by the row so that columns differ too.
std::uint8_t start_value(int x, int y) { return static_cast<std::uint8_t>(x + y); }

struct EffectRun {
    testing_support::GuestResult result;
    std::vector<std::uint8_t> image;
    std::vector<testing_support::RecordedFrame> shown;
};

EffectRun run_effect(void (*effect)(), pc::Time key_at = testing_support::no_key) {
    EffectRun run;
    auto recorded = testing_support::run_recorded([&] {
        set_video_mode(0x13);
        dbuf_alloc(200);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) double_buffer.block[y * 320 + x] = start_value(x, y);
        effect();
        run.image.assign(double_buffer.block, double_buffer.block + 64000);
        dbuf_free();
    }, key_at);
    run.result = recorded.result;
    run.shown = std::move(recorded.distinct);
    return run;
}

int after_brighten(int p, int frames) { return std::min(p + frames, 255); }

int after_fade(int p, int frames) {
    for (int i = 0; i < frames && p > 10; ++i) p -= 10;
    return p;
}

TEST(Brighten, ThirtyTwoFramesOverRows0To139) {
    const EffectRun run = run_effect(brighten_top);
    struct Case {
        int from, to;
    };
    // 255 stays; 0 becomes 32; anything from 223 up ends at 255.
    // Row 0 holds value v at x = v.
    for (Case c : {Case{0, 32}, Case{1, 33}, Case{100, 132}, Case{222, 254}, Case{223, 255}, Case{254, 255}, Case{255, 255}})
        EXPECT_EQ(run.image[c.from], c.to) << c.from;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const int expected = y < 140 ? after_brighten(start_value(x, y), 32) : start_value(x, y);
            ASSERT_EQ(run.image[y * 320 + x], expected) << x << "," << y;
        }
}

TEST(Fade, ValuesStopAtTenOrBelow) {
    // A key at tick 24.5 is seen by frame 26 (frame j tests it at tick j - 1).
    const EffectRun run = run_effect(fade_down, 24 * pc::timeline::tick_period + pc::timeline::tick_period / 2);
    struct Case {
        int from, to;
    };
    // After 25 frames: 0-10 never change, 11-20 went to 1-10 and stayed,
    // 255 is 5 and 254 is 4.
    for (Case c : {Case{0, 0}, Case{10, 10}, Case{11, 1}, Case{20, 10}, Case{21, 1}, Case{254, 4}, Case{255, 5}})
        EXPECT_EQ(run.image[c.from], c.to) << c.from;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(run.image[y * 320 + x], after_fade(start_value(x, y), 25)) << x << "," << y;
    EXPECT_EQ(run.shown.size(), 25u);
}

TEST(Fade, OneFrameTakesElevenToTwentyDownToOneToTen) {
    GuestMachine guest;
    guest.run([] {
        dbuf_alloc(200);
        for (int i = 0; i < 64000; ++i) double_buffer.block[i] = static_cast<std::uint8_t>(i % 21);
        fade_down_step();
        for (int i = 0; i < 64000; ++i) {
            const int p = i % 21;
            ASSERT_EQ(double_buffer.block[i], p > 10 ? p - 10 : p) << i;
        }
        dbuf_free();
    });
}

TEST(BrightenAndFade, EveryFrameIsPresentedAndLastsOneTick) {
    for (auto effect : {brighten_top, fade_down}) {
        const EffectRun run = run_effect(effect);
        EXPECT_EQ(run.result.time_after, 32 * pc::timeline::tick_period);
        // There is no retrace wait: the first present comes before retrace 1.
        ASSERT_FALSE(run.shown.empty());
        EXPECT_EQ(run.shown.front().retrace, 1u);
        EXPECT_NE(run.shown.front().memory, std::vector<std::uint8_t>(64000, 0));
        // The fade's frames stop changing once every value is 10 or below.
        EXPECT_EQ(run.shown.size(), effect == brighten_top ? 32u : 25u);
        EXPECT_EQ(run.shown.back().memory, run.image);
    }
}

TEST(BrightenAndFade, AKeyWaitingAtTheStartMeansNoFrameAndNoPresent) {
    for (auto effect : {brighten_top, fade_down}) {
        const EffectRun run = run_effect(effect, 0);
        EXPECT_TRUE(run.shown.empty());
        EXPECT_EQ(run.result.time_after, 0);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) ASSERT_EQ(run.image[y * 320 + x], start_value(x, y));
    }
}

}  // namespace
