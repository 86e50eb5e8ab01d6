// The stretch reveal: its first and last frames, the shortcut in its copies,
// its pacing, and the one frame it always shows.
#include <gtest/gtest.h>

#include <initializer_list>
#include <cstring>
#include <random>

#include "effects/recorded_run.h"
#include "effects/stretch_reveal.h"
#include "pc/timeline.h"
#include "effects/scratch_buffer.h"
#include "support/guest_run.h"
#include "toolkit/frame_buffer.h"
#include "toolkit/hardware.h"

using namespace drowsmere;
using namespace effects;

namespace {

using testing_support::GuestMachine;

using Image = std::vector<std::uint8_t>;

// Every row different from every other.
std::uint8_t picture_value(int x, int y) { return static_cast<std::uint8_t>(x + y); }

std::vector<std::uint8_t> row(const Image& image, int y) { return {image.begin() + y * 320, image.begin() + (y + 1) * 320}; }

struct RevealRun {
    testing_support::GuestResult result;
    Image copy, image;
    std::vector<testing_support::RecordedFrame> shown;
};

RevealRun run_reveal(pc::Time key_at = testing_support::no_key) {
    RevealRun run;
    auto recorded = testing_support::run_recorded([&] {
        set_video_mode(0x13);
        dbuf_alloc(200);
        scratch_alloc(200);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) double_buffer.block[y * 320 + x] = picture_value(x, y);
        scratch_copy_dbuf();
        stretch_reveal();
        run.copy.assign(scratch_buffer.block, scratch_buffer.block + 64000);
        run.image.assign(double_buffer.block, double_buffer.block + 64000);
        scratch_free();
        dbuf_free();
    }, key_at);
    run.result = recorded.result;
    run.shown = std::move(recorded.distinct);
    return run;
}

Image picture() {
    Image image(64000);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) image[y * 320 + x] = picture_value(x, y);
    return image;
}

TEST(StretchReveal, TheCopyIsTheWholeImage) { EXPECT_EQ(run_reveal(0).copy, picture()); }

TEST(StretchReveal, AKeyWaitingAtTheStartStillShowsTheFirstFrame) {
    const RevealRun run = run_reveal(0);
    const Image copy = picture();
    // n = 198: row 0 untouched, row 1 is copy row 198, rows 2-199 copy row 199.
    EXPECT_EQ(row(run.image, 0), row(copy, 0));
    EXPECT_EQ(row(run.image, 1), row(copy, 198));
    for (int y = 2; y < 200; ++y) ASSERT_EQ(row(run.image, y), row(copy, 199)) << "row " << y;
    // Drawn, presented after retrace 1 and timed: it ends at tick 1.
    EXPECT_EQ(run.result.time_after, pc::timeline::tick_period);
    ASSERT_EQ(run.shown.size(), 2u) << "the empty screen, then the one frame";
    EXPECT_EQ(run.shown.back().memory, run.image);
}

TEST(StretchReveal, TheLastFrameLeavesTheLowerHalfRevealed) {
    const RevealRun run = run_reveal();
    const Image copy = picture();
    // n = 101: rows 103-199 are the copy, rows 2-102 copy row 102, row 1 copy
    // row 101, row 0 copy row 0.
    EXPECT_EQ(row(run.image, 0), row(copy, 0));
    EXPECT_EQ(row(run.image, 1), row(copy, 101));
    for (int y = 2; y <= 102; ++y) ASSERT_EQ(row(run.image, y), row(copy, 102)) << "row " << y;
    for (int y = 103; y < 200; ++y) ASSERT_EQ(row(run.image, y), row(copy, y)) << "row " << y;
    EXPECT_EQ(run.result.time_after, 98 * pc::timeline::tick_period) << "98 frames of one tick";
    EXPECT_EQ(run.shown.size(), 1u + 98u) << "the empty screen, then every frame";
}

TEST(StretchReveal, AFrameLeavesWhatItsTwoLineCopiesWouldHaveLeft) {
    // The frame writes only the bytes that survive; every two-line copy, from
    // row n up to row 1, must come to the same.
    GuestMachine guest;
    guest.run([] {
        dbuf_alloc(200);
        scratch_alloc(200);
        std::mt19937 generator(9);
        for (int i = 0; i < 64000; ++i) scratch_buffer.block[i] = static_cast<std::uint8_t>(generator());
        for (std::uint16_t n : std::initializer_list<std::uint16_t>{1, 2, 101, 150, 197, 198}) {
            for (int i = 0; i < 64000; ++i) double_buffer.block[i] = static_cast<std::uint8_t>(generator());
            Image expected(double_buffer.block, double_buffer.block + 64320);
            for (int m = n; m >= 1; --m) std::memcpy(expected.data() + m * 320, scratch_buffer.block + n * 320, 640);
            stretch_reveal_frame(n);
            ASSERT_EQ(Image(double_buffer.block, double_buffer.block + 64320), expected) << "n = " << n;
        }
        // Frames without two lines of the image to copy leave it alone.
        const Image before(double_buffer.block, double_buffer.block + 65536);
        for (std::uint16_t n : std::initializer_list<std::uint16_t>{0, 199, 200, 65535}) {
            stretch_reveal_frame(n);
            ASSERT_EQ(Image(double_buffer.block, double_buffer.block + 65536), before) << "n = " << n;
        }
        scratch_free();
        dbuf_free();
    });
}

}  // namespace
