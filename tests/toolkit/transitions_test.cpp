// The four screen transitions, on the program's one random generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "pc/timeline.h"
#include "support/fresh_guest.h"
#include "support/guest_run.h"
#include "toolkit/draw.h"
#include "toolkit/hardware.h"
#include "toolkit/random.h"
#include "toolkit/transitions.h"

using namespace drowsmere;

namespace {

using testing_support::GuestMachine;
using testing_support::RecordingDisplay;

constexpr std::uint8_t lit = 44;

// The generator as the toolkit defines it, kept apart from the toolkit's so that the
// draws a transition should make can be worked out beforehand.
struct Draws {
    std::uint32_t state;
    std::uint16_t next() {
        state = state * 214013u + 2531011u;
        return static_cast<std::uint16_t>((state >> 16) & 0x7FFF);
    }
};

void fill_screen(std::uint8_t value) { std::fill(screen, screen + 64'000, value); }

// Keeps the first `wanted` scan-outs, then stops the program.
class FirstFrames final : public pc::Display {
public:
    explicit FirstFrames(std::size_t wanted) : wanted_(wanted) {}
    void scan_out(const pc::ScanOut& frame) override {
        if (frames.size() < wanted_) frames.emplace_back(frame.memory.begin(), frame.memory.end());
        if (frames.size() == wanted_) pc::request_stop(99);
    }
    std::vector<std::vector<std::uint8_t>> frames;

private:
    std::size_t wanted_;
};

// Runs `transition` paced as given on a screen `prepare` has drawn, until
// `display` has seen its frames.
template <typename Prepare>
void run_paced(FirstFrames& display, TransitionPacing pacing, Prepare prepare, void (*transition)()) {
    // Each paced run starts fresh: no pacing or stop left from one before.
    testing_support::fresh_guest_state();
    GuestMachine guest;
    guest.machine.attach(display);
    guest.run([&] {
        set_video_mode(0x13);
        prepare();
        transition_pacing = pacing;
        try {
            transition();
        } catch (const pc::ProgramStopped&) {
        }
    });
}

std::vector<int> blackened(const std::vector<std::uint8_t>& frame) {
    std::vector<int> out;
    for (int i = 0; i < 64'000; ++i)
        if (frame[i] == 0) out.push_back(i);
    return out;
}

TEST(PaletteFadeOut, SixtyThreeIsThreeAfterTwentyStepsAndZeroAfterTwentyOne) {
    GuestMachine guest;
    RecordingDisplay display;
    guest.machine.attach(display);
    const auto result = guest.run([] {
        set_video_mode(0x13);
        const DacColour white{63, 63, 63};
        for (int i = 0; i < 256; ++i) set_dac_entry(static_cast<std::uint8_t>(i), &white);
        palette_fade_out();
    });
    // No time passes before the first step, so the first palette shown is the
    // first step's, and each step is on show for its 2-tick wait.
    std::vector<pc::Palette> steps;
    for (const auto& frame : display.distinct()) steps.push_back(frame.palette);
    ASSERT_EQ(steps.size(), 21u) << "steps 22-30 change nothing";
    const auto expect_step = [&](int step, std::uint8_t level) {
        const pc::Palette& palette = steps[step - 1];
        EXPECT_EQ(palette[0], (pc::Rgb6{63, 63, 63})) << "step " << step;
        EXPECT_EQ(palette[255], (pc::Rgb6{63, 63, 63})) << "step " << step;
        for (int i = 1; i <= 254; ++i) ASSERT_EQ(palette[i], (pc::Rgb6{level, level, level})) << "step " << step << " entry " << i;
    };
    expect_step(1, 60);
    expect_step(19, 6);
    expect_step(20, 3);
    expect_step(21, 0);
    // 30 waits of 2 ticks, the first one starting on a tick.
    EXPECT_EQ(result.time_after, 60 * pc::timeline::tick_period);
}

TEST(PaletteFadeOut, LowComponentsGoStraightToZero) {
    GuestMachine guest;
    guest.run([] {
        set_video_mode(0x13);
        const DacColour mixed{6, 5, 8};
        set_dac_entry(7, &mixed);
        palette_fade_out();
        DacColour after;
        get_dac_entry(7, &after);
        EXPECT_EQ(after.red, 0);  // 6 -> 3 -> 0
        EXPECT_EQ(after.green, 0);
        EXPECT_EQ(after.blue, 0);  // 8 -> 5 -> 0
    });
}

TEST(RandomDissolve, BlackensThePointsOfItsDrawsYFirst) {
    Draws draws{1};
    std::vector<bool> hit(64'000);
    for (int n = 0; n < 300'001; ++n) {
        const int y = draws.next() % 200;
        const int x = draws.next() % 320;
        hit[y * 320 + x] = true;
    }
    GuestMachine guest;
    const auto result = guest.run([&] {
        set_video_mode(0x13);
        fill_screen(lit);
        random_state = 1;
        random_dissolve();
        for (int i = 0; i < 64'000; ++i) ASSERT_EQ(screen[i], hit[i] ? 0 : lit) << "offset " << i;
        EXPECT_EQ(random_state, draws.state) << "two draws for each of the 300,001 points";
    });
    EXPECT_EQ(result.time_after, 0) << "it never waits";
}

// A generator state whose next two draws start the diagonal dissolve at (x, y).
std::uint32_t state_starting_at(int x, int y) {
    for (std::uint32_t s = 0;; ++s) {
        Draws d{s};
        if (d.next() % 320 == x && d.next() % 200 == y) return s;
    }
}

TEST(DiagonalDissolve, FirstPointsWrapBy319And199) {
    const std::uint32_t start = state_starting_at(310, 190);
    FirstFrames display(3);
    run_paced(display, {1, 0}, [&] {
        fill_screen(lit);
        random_state = start;
    }, diagonal_dissolve);
    ASSERT_EQ(display.frames.size(), 3u);
    // 310 + 17 = 327 -> 8 and 190 + 13 = 203 -> 4; then straight steps of (17, 13).
    EXPECT_EQ(blackened(display.frames[0]), (std::vector<int>{4 * 320 + 8}));
    EXPECT_EQ(blackened(display.frames[1]), (std::vector<int>{4 * 320 + 8, 17 * 320 + 25}));
    EXPECT_EQ(blackened(display.frames[2]), (std::vector<int>{4 * 320 + 8, 17 * 320 + 25, 30 * 320 + 42}));
}

TEST(DiagonalDissolve, ColumnZeroAndRowZeroKeepTheirPixels) {
    // 319 and 199 share no factor, so the 100,000 steps visit all of columns
    // 1-319 and rows 1-199, wherever they start, and never column or row 0.
    for (std::uint32_t start : {1u, state_starting_at(0, 0), state_starting_at(319, 199)}) {
        GuestMachine guest;
        guest.run([&] {
            set_video_mode(0x13);
            fill_screen(lit);
            random_state = start;
            diagonal_dissolve();
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 320; ++x)
                    ASSERT_EQ(get_pixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)),
                              x == 0 || y == 0 ? lit : 0)
                        << "(" << x << ", " << y << ") from state " << start;
        });
    }
}

TEST(Pacing, TheDissolvesWaitForARetraceAfterEveryNPoints) {
    FirstFrames display(4);
    run_paced(display, {1000, 0}, [] {
        fill_screen(lit);
        random_state = 1;
    }, diagonal_dissolve);
    ASSERT_EQ(display.frames.size(), 4u);
    // Diagonal steps never land twice on a point within 63,481 steps.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(blackened(display.frames[i]).size(), 1000 * (i + 1)) << "frame " << i;
}

TEST(Melt, ABlackScreenStaysBlack) {
    GuestMachine guest;
    guest.run([] {
        set_video_mode(0x13);
        std::fill(screen, screen + 65'536, std::uint8_t{0});
        random_state = 1;
        melt();
        EXPECT_EQ(std::count(screen, screen + 65'536, 0), 65'536);
    });
}

TEST(Melt, EveryColumnStartsWithTheColourOfTheTopLeftPixel) {
    // Pair i samples screen column i, which pair i / 2 has already painted,
    // so the first colour spreads over the whole top band.
    FirstFrames display(1);
    run_paced(display, {0, 1}, [] {
        fill_screen(lit);
        for (int x = 0; x < 320; ++x) screen[x] = static_cast<std::uint8_t>(1 + x % 200);
        random_state = 1;
    }, melt);
    ASSERT_EQ(display.frames.size(), 1u);
    // After the first frame no pair has moved yet: every delay is at least 3.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(display.frames[0][y * 320 + x], y < 3 ? 1 : lit) << "(" << x << ", " << y << ")";
}

TEST(Melt, EachPairRunsDownAsFarAsItsDelayTakesIt) {
    // The top row each pair ends on, by its first delay (3-11). Worked out by
    // hand from the moves each delay allows in frames 1-500, 501-1000, 1001-1500
    // and 1501-1799: a pair whose counter already equals its lowered delay
    // never moves again (delays 3 and 7), and no pair goes below row 193.
    constexpr std::array<int, 12> final_top = {0, 0, 0, 166, 193, 193, 193, 154, 193, 193, 193, 188};
    Draws draws{1};
    std::array<int, 160> delay;
    for (int& d : delay) d = draws.next() % 9 + 3;

    GuestMachine guest;
    guest.run([&] {
        set_video_mode(0x13);
        fill_screen(lit);
        random_state = 1;
        melt();
        for (int pair = 0; pair < 160; ++pair) {
            const int top = final_top[delay[pair]];
            for (int x = 2 * pair; x <= 2 * pair + 1; ++x) {
                // Rows top to top + 2 hold the last colour sampled, which may be
                // black where a faster pair ran ahead in the sampled column.
                for (int y = 0; y < 200; ++y) {
                    if (y >= top && y < top + 3) continue;
                    ASSERT_EQ(screen[y * 320 + x], y < top ? 0 : lit)
                        << "pair " << pair << " (delay " << delay[pair] << ") column " << x << " row " << y;
                }
            }
        }
    });
    for (int d = 3; d <= 11; ++d)
        EXPECT_NE(std::count(delay.begin(), delay.end(), d), 0) << "no pair has delay " << d << " to check";
}

}  // namespace
