// The whole show on the virtual clock, frame by frame as the monitor shows
// it: every stage's frames in order and in number, and the two early-key
// paths.
#include <gtest/gtest.h>

#include <algorithm>

#include "effects/recorded_run.h"
#include "effects/reference_wobble.h"
#include "effects/sine_table.h"
#include "pc/default_palette.h"
#include "pc/timeline.h"
#include "show/show.h"
#include "support/fresh_guest.h"
#include "support/guest_run.h"
#include "support/pcx_fixture.h"
#include "toolkit/random.h"

using namespace drowsmere;
using namespace effects;
using namespace show;

namespace {

using testing_support::RecordedFrame;
using testing_support::TempDir;
using Image = std::vector<std::uint8_t>;

constexpr std::size_t image_bytes = 64000;

struct ShowRecording {
    testing_support::GuestResult result;
    std::vector<RecordedFrame> frames;  // only those that differ from the one before
};

ShowRecording record_show(pc::Time key_at = testing_support::no_key) {
    TempDir dir;
    dir.write("eye.dat", testing_support::standard_pcx().bytes);
    pc::MachineConfig config;
    config.current_directory = dir.path();
    testing_support::fresh_guest_state();
    auto run = testing_support::run_recorded([] { show::main(); }, key_at, config, testing_support::exits_with(1));
    return {run.result, std::move(run.distinct)};
}

std::vector<std::uint8_t> row(const Image& image, int y) { return {image.begin() + y * 320, image.begin() + (y + 1) * 320}; }

void copy_rows(Image& to, const Image& from, int first, int last) {
    std::copy(from.begin() + first * 320, from.begin() + (last + 1) * 320, to.begin() + first * 320);
}

// Frames are delivered at every retrace, so a frame lasts until the retrace
// before the next distinct one. A frame presented right after retrace r and
// followed only by a wait for the next tick, with nothing presented after it
// that waits for a retrace, is shown only if retrace r + 1 comes no later than
// that tick; otherwise what follows the tick overwrites it unseen.
bool last_frame_reaches_the_monitor(std::uint64_t r) {
    using namespace pc::timeline;
    return retrace_start(r + 1) <= next_tick(retrace_start(r));
}

// The stretch reveal's frame n over `copy`.
Image reveal_frame(const Image& copy, int n) {
    Image image = copy;
    copy_rows(image, copy, 0, 0);
    std::copy_n(copy.begin() + n * 320, 320, image.begin() + 320);
    for (int y = 2; y <= n + 1; ++y) std::copy_n(copy.begin() + (n + 1) * 320, 320, image.begin() + y * 320);
    return image;
}

const std::string credits_start = "Drowsmere v0.1\n";

TEST(WholeShow, EveryStageShowsItsFramesInOrder) {
    const ShowRecording show = record_show();
    const auto& d = show.frames;
    const Image picture = testing_support::standard_pixels();
    std::size_t i = 0;
    const auto next = [&]() -> const RecordedFrame& { return d.at(i++); };

    // The picture, its palette with the default gray ramp copied to 32-45.
    const RecordedFrame& first = next();
    ASSERT_EQ(first.mode, 0x13);
    EXPECT_EQ(first.memory, picture);
    for (int k = 0; k < 14; ++k) EXPECT_EQ(first.palette[32 + k], pc::vga_default_palette()[16 + k]) << 32 + k;

    // The banner changes nothing outside rows 140-192 and columns 40-292.
    const auto banner_only = [&](const Image& m) {
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                if ((y < 140 || y > 192 || x < 40 || x > 292) && m[y * 320 + x] != picture[y * 320 + x]) return false;
        return true;
    };
    std::size_t banner_frames = 0;
    while (i < d.size() && banner_only(d[i].memory)) ++banner_frames, ++i;
    ASSERT_GE(banner_frames, 99u);
    EXPECT_EQ(banner_frames, 99u + last_frame_reaches_the_monitor(d.at(1 + 99).retrace - 1));

    // Brighten's first frame, 72 frames on, holds the banner's final image
    // below row 139: that is the wobble's source.
    const std::size_t wobble_start = i;
    Image banner_final = picture;
    copy_rows(banner_final, d.at(wobble_start + 72).memory, 140, 199);
    if (banner_frames == 100) {
        EXPECT_EQ(d[wobble_start - 1].memory, banner_final);
    }
    {
        Image source = banner_final, destination(testing_support::wobble_window);
        source.resize(testing_support::wobble_window);  // the window past the image is zero-filled
        const auto expected = testing_support::reference_wobble(destination.data(), source.data(), 2, 0);
        for (const Image& frame : expected) ASSERT_EQ(next().memory, frame) << "mode-0 wobble frame " << i - wobble_start;
    }

    // Three ticks after the wobble's last retrace brighten presents its first
    // frame, which the next retrace shows.
    {
        using namespace pc::timeline;
        const pc::Time third_tick = (retrace_start(d[i - 1].retrace) / tick_period + 3) * tick_period;
        EXPECT_EQ(d.at(i).retrace, static_cast<std::uint64_t>(third_tick / frame_period + 1));
    }

    // Brighten: rows 0-139 go up by one a frame, 255 at most.
    Image brightened = banner_final;
    for (int k = 1; k <= 32; ++k) {
        for (std::size_t p = 0; p < 140 * 320; ++p) brightened[p] = static_cast<std::uint8_t>(std::min(picture[p] + k, 255));
        ASSERT_EQ(next().memory, brightened) << "brighten frame " << k;
    }

    // The reveal, from the brightened image, n = 198 down to 101.
    const std::size_t reveal_start = i;
    int n = 198;
    while (n > 100 && i < d.size() && d[i].memory == reveal_frame(brightened, n)) --n, ++i;
    const std::size_t reveal_frames = i - reveal_start;
    ASSERT_GE(reveal_frames, 97u);
    EXPECT_EQ(reveal_frames, 97u + last_frame_reaches_the_monitor(d.at(reveal_start + 97).retrace - 1));

    // The mode-1 wobble over the black and white checkerboard.
    {
        Image board(testing_support::wobble_window, 0), destination(testing_support::wobble_window);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) board[y * 320 + x] = (x / 20 + y / 20) % 2 == 0 ? 255 : 254;
        EXPECT_EQ(d.at(i).palette[254], (pc::Rgb6{0, 0, 0}));
        EXPECT_EQ(d.at(i).palette[255], (pc::Rgb6{63, 63, 63}));
        const std::size_t start = i;
        const auto expected = testing_support::reference_wobble(destination.data(), board.data(), 3, 1);
        for (const Image& frame : expected) ASSERT_EQ(next().memory, frame) << "mode-1 wobble frame " << i - start;

        // The fade: 255 and 254 lose 10 a frame until they are 5 and 4, after
        // 25 frames; the 7 frames after that change nothing. Its first frame
        // is presented right after the wobble's last retrace, with no wait of
        // its own, so it may be overwritten by the second before the monitor
        // gets to it.
        const bool first_fade_shown = last_frame_reaches_the_monitor(d.at(i - 1).retrace);
        board.resize(image_bytes);
        for (int k = 1; k <= 25; ++k) {
            for (auto& p : board) p = static_cast<std::uint8_t>(p - 10);
            if (k == 1 && !first_fade_shown) continue;
            ASSERT_EQ(next().memory, board) << "fade frame " << k;
        }
    }

    // The credits in text mode end the show.
    ASSERT_EQ(next().mode, 0x03);
    EXPECT_EQ(i, d.size());
    EXPECT_EQ(show.result.output.rfind(credits_start, 0), 0u);
}

TEST(WholeShow, AKeyBeforeTheShowLeavesThePictureOneRevealFrameAndTheCredits) {
    const ShowRecording show = record_show(0);
    const auto& d = show.frames;
    const Image picture = testing_support::standard_pixels();
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].memory, picture);
    for (int k = 0; k < 14; ++k) EXPECT_EQ(d[0].palette[32 + k], pc::vga_default_palette()[16 + k]) << "the ramp is still copied";
    EXPECT_EQ(d[1].mode, 0x13);
    EXPECT_EQ(d[1].memory, reveal_frame(picture, 198));
    EXPECT_EQ(d[2].mode, 0x03);
    EXPECT_EQ(show.result.output.rfind(credits_start, 0), 0u);
}

TEST(WholeShow, AKeyDuringTheBannerSkipsToOneRevealFrameAndTheCredits) {
    // Banner frame j tests the key at tick j - 1 (the first at the moment of
    // boot), so a key at tick 10.5 lets 11 frames through.
    const ShowRecording show = record_show(10 * pc::timeline::tick_period + pc::timeline::tick_period / 2);
    const auto& d = show.frames;
    ASSERT_EQ(d.size(), 1u + 11u + 1u + 1u) << "picture, banner frames, one reveal frame, credits";
    const Image& banner_last = d[11].memory;
    // The wobbles and brighten show nothing; the reveal starts from the banner's image.
    EXPECT_EQ(d[12].mode, 0x13);
    EXPECT_EQ(row(d[12].memory, 0), row(banner_last, 0));
    EXPECT_EQ(row(d[12].memory, 1), row(banner_last, 198));
    for (int y = 2; y < 200; ++y) ASSERT_EQ(row(d[12].memory, y), row(banner_last, 199)) << "row " << y;
    // The checkerboard was drawn but never presented.
    EXPECT_EQ(d[13].mode, 0x03);
    EXPECT_EQ(show.result.output.rfind(credits_start, 0), 0u);
}

}  // namespace
