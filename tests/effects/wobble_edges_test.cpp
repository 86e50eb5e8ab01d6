// The wobble's fast frames at the edges of their displacements, against the
// per-pixel reference model, on whole 64 KiB windows; and a call whose source
// is the screen, so that each frame reads what the present before it wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "effects/recorded_run.h"
#include "effects/reference_wobble.h"
#include "effects/sine_table.h"
#include "effects/wobble.h"
#include "pc/platform.h"
#include "toolkit/frame_buffer.h"
#include "toolkit/hardware.h"

using namespace drowsmere;
using namespace effects;

namespace {

using testing_support::reference_wobble_frame;
using testing_support::wobble_image;
using testing_support::wobble_window;

// Neighbouring offsets differ, and so do offsets 256 and 320 apart, so that a
// fetch one pixel, one row or one wrap off shows.
std::vector<std::uint8_t> window_pattern(std::uint8_t salt) {
    std::vector<std::uint8_t> bytes(wobble_window);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + (i >> 8) * 7 + salt);
    return bytes;
}

struct EdgeCase {
    const char* why;
    std::uint16_t angle;
    WobbleFormula formula;
    bool skip_first_pixel;
    std::uint8_t mode;   // the reference model's
    std::uint8_t phase;  // the phase the reference model starts the frame with
};

using F = WobbleFormula;

// S[90] = 127 and S[270] = -127; S[0] = S[180] = S[360] = 0.
constexpr EdgeCase edge_cases[] = {
    {"rows, a = 0: row 0 not displaced", 0, F::rows, false, 0, 2},
    {"rows, a = 270: row 0 reads below offset 0, from the window's top", 270, F::rows, false, 0, 4},
    {"rows, a = 251: row 199 moved 127 right, reading past the image", 251, F::rows, false, 0, 2},
    {"rows, a = 89: the largest shifts in the middle rows", 89, F::rows, false, 0, 2},
    {"rows, a = 1: the smallest wave", 1, F::rows, false, 0, 6},
    {"rows, a = 350, phase wrapping", 350, F::rows, true, 0, 8},
    {"formula A, a = 0: the bend cancels the wave, every column unmoved", 0, F::rows_columns_and_bend, false, 1, 2},
    {"formula A, a = 0, phase wrapping", 0, F::rows_columns_and_bend, true, 1, 8},
    {"formula A, a = 10: columns barely moved", 10, F::rows_columns_and_bend, false, 1, 2},
    {"formula A, a = 180: wave and bend add up, 254 rows either way", 180, F::rows_columns_and_bend, false, 1, 2},
    {"formula A, a = 270: column 0 127 rows up, wrapping past offset 0", 270, F::rows_columns_and_bend, false, 1, 2},
    {"formula A, a = 251: row 199 right by 127 and columns far down", 251, F::rows_columns_and_bend, false, 1, 2},
    {"formula A, a = 350, phase wrapping", 350, F::rows_columns_and_bend, true, 1, 8},
    {"formula B, a = 0: column 90 127 rows down, past the window's end", 0, F::rows_and_columns, false, 1, 4},
    {"formula B, a = 90: column 0 127 rows down", 90, F::rows_and_columns, false, 1, 4},
    {"formula B, a = 270: column 0 127 rows up", 270, F::rows_and_columns, false, 1, 6},
    {"formula B, a = 251", 251, F::rows_and_columns, false, 1, 6},
    {"formula B, a = 179", 179, F::rows_and_columns, false, 1, 4},
};

class WobbleEdges : public ::testing::Test {
protected:
    void SetUp() override { build_sine_table(); }
};

TEST_F(WobbleEdges, EachFrameEqualsThePixelByPixelModelOverTheWholeWindow) {
    const auto source = window_pattern(0);
    const auto before = window_pattern(101);
    for (const EdgeCase& c : edge_cases) {
        auto fast = before;
        auto expected = before;
        wobble_frame(fast.data(), source.data(), c.angle, c.formula, c.skip_first_pixel);
        std::uint8_t phase = c.phase;
        reference_wobble_frame(expected.data(), source.data(), c.angle, c.mode, phase);
        ASSERT_NE(expected, before) << c.why;
        const auto first_difference = std::mismatch(fast.begin(), fast.end(), expected.begin()).first - fast.begin();
        ASSERT_EQ(fast, expected) << c.why << ": first wrong byte at offset " << first_difference;
    }
}

TEST_F(WobbleEdges, EachFrameOfACallOnTheScreenReadsWhatTheLastPresentWrote) {
    // The source is the screen and the destination a block; every present
    // copies the block onto the screen, so no frame's source is the one the
    // call began with. Five passes: phases 2, 4, 6, then 8 (wrapping), then 2.
    constexpr std::uint16_t passes = 5;
    for (std::uint8_t mode : {std::uint8_t{0}, std::uint8_t{1}}) {
        std::vector<std::uint8_t> screen_before;
        std::vector<std::uint8_t> block_before;
        std::size_t presented_bytes = 0;
        std::vector<std::uint8_t> final_screen;
        auto run = testing_support::run_recorded([&] {
            set_video_mode(0x13);
            std::uint8_t* block = pc::dos_allocate(64320);
            const auto screen_bytes = window_pattern(7);
            const auto block_bytes = window_pattern(55);
            std::copy(screen_bytes.begin(), screen_bytes.end(), screen);
            std::copy_n(block_bytes.begin(), 64320, block);
            screen_before.assign(screen, screen + wobble_window);
            block_before.assign(block, block + 64320);
            presented_bytes = std::size_t{double_buffer.words} * 2;
            wobble(block, screen, passes, mode);
            final_screen.assign(screen, screen + wobble_image);
        });
        ASSERT_EQ(run.frames.size(), passes * 36u);
        ASSERT_EQ(presented_bytes, wobble_image);

        auto source = screen_before;
        auto destination = block_before;
        destination.resize(wobble_window);
        std::uint8_t phase = 0;
        std::size_t frame = 0;
        for (std::uint16_t pass = 0; pass < passes; ++pass) {
            phase = static_cast<std::uint8_t>(phase + 2);
            for (std::uint16_t a = 0; a <= 350; a += 10, ++frame) {
                reference_wobble_frame(destination.data(), source.data(), a, mode, phase);
                // The retrace comes between drawing and presenting: it shows
                // the screen as the previous frame's present left it.
                ASSERT_TRUE(std::equal(source.begin(), source.begin() + wobble_image, run.frames[frame].memory.begin()))
                    << "mode " << int(mode) << ", frame " << frame;
                std::copy_n(destination.begin(), presented_bytes, source.begin());
            }
        }
        EXPECT_TRUE(std::equal(source.begin(), source.begin() + wobble_image, final_screen.begin()))
            << "mode " << int(mode) << ": the last frame's present";
    }
}

}  // namespace
