// The GIF recorder on a machine running guest code: what the file holds, and
// that no file by the asked name is ever incomplete.
#include <gtest/gtest.h>

#include <csignal>
#include <cmath>
#include <functional>

#include "host/base/front_end_error.h"
#include "host/capture/gif_recorder.h"
#include "pc/font9x16.h"
#include "pc/platform.h"
#include "recorded_programs.h"
#include "support/gif_decoded.h"
#include "support/guest_run.h"
#include "support/vga_timing.h"
#include "toolkit/hardware.h"

using namespace drowsmere;

namespace {

using testing_support::retrace_ms;
using testing_support::tick_ms;
using testing_support::retrace_after_tick_ms;

using gif_testing::decode_gif;
using host::Rgb8;
using testing_support::GuestMachine;
using testing_support::TempDir;

int cs(double ms) { return static_cast<int>(std::lround(ms / 10.0)); }

// The square and its recolouring, then "Hi" in text mode for two ticks.
void square_then_text() {
    recorded_programs::square_then_recoloured();
    recorded_programs::hi_in_text_mode();
}

// A fresh machine with a recorder writing `path`, after running `code`; the
// recording is still open.
struct RecordedRun {
    // On the monitor's own 640x400, each point of the picture a whole 2x2
    // block: rectangles and colours stay those of the picture.
    RecordedRun(const std::filesystem::path& path, const std::function<void()>& code)
        : recorder(path, "drowsmere", false, std::nullopt, host::monitor_pixel_screen()) {
        guest.machine.attach(recorder);
        guest.run(code);
    }
    GuestMachine guest;
    host::GifRecorder recorder;
};

// Mode 13h's black screen, left for `retraces` retraces: with none, the
// recorder is never shown a picture.
std::function<void()> black_for_retraces(int retraces) {
    return [retraces] {
        set_video_mode(0x13);
        for (int i = 0; i < retraces; ++i) wait_retrace();
    };
}

void record(const std::filesystem::path& path, const std::function<void()>& code) {
    RecordedRun(path, code).recorder.finish(0);
}

Rgb8 at(const gif_testing::DecodedFrame& f, int x, int y) { return f.shown[static_cast<std::size_t>(y * 640 + x)]; }

TEST(GifRecorder, FramesCarryTheChangedRectangleTheirColoursAndTheirTimes) {
    TempDir dir;
    const auto path = dir.path() / "show.gif";
    record(path, square_then_text);
    const auto gif = decode_gif(path);
    ASSERT_EQ(gif.width, 640);
    ASSERT_EQ(gif.height, 400);
    ASSERT_EQ(gif.frames.size(), 5u);

    // Starts: retrace 1, then the retraces after ticks 1, 2 and 3, then
    // retrace 16, where the text cursor blinks off; the end is tick 5.
    const double start = retrace_ms;
    const std::vector<double> edges = {start, retrace_after_tick_ms(1), retrace_after_tick_ms(2), retrace_after_tick_ms(3),
                                       16 * retrace_ms, 5 * tick_ms};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(gif.frames[i].delay_cs, cs(edges[i + 1] - start) - cs(edges[i] - start)) << "frame " << i;
        EXPECT_EQ(gif.frames[i].disposal, DISPOSE_DO_NOT) << "frame " << i;
    }
    EXPECT_EQ(gif.total_cs(), cs(5 * tick_ms - start));

    const auto& black = gif.frames[0];
    EXPECT_EQ((std::array{black.left, black.top, black.width, black.height}), (std::array{0, 0, 640, 400}));
    EXPECT_EQ(at(black, 25, 45), (Rgb8{0, 0, 0}));

    // The square, x 10-19 and y 20-29, doubled both ways; 21 expands to 85.
    for (std::size_t i : {1u, 2u}) {
        const auto& f = gif.frames[i];
        EXPECT_EQ((std::array{f.left, f.top, f.width, f.height}), (std::array{20, 40, 20, 20})) << "frame " << i;
    }
    EXPECT_EQ(at(gif.frames[1], 20, 40), (Rgb8{255, 85, 0}));
    EXPECT_EQ(at(gif.frames[1], 39, 59), (Rgb8{255, 85, 0}));
    EXPECT_EQ(at(gif.frames[1], 40, 59), (Rgb8{0, 0, 0}));
    EXPECT_FALSE(gif.frames[1].has_local_table) << "the palette is the first frame's";
    EXPECT_EQ(at(gif.frames[2], 30, 50), (Rgb8{0, 255, 130}));
    EXPECT_TRUE(gif.frames[2].has_local_table);

    // Text mode: 9x16 cells by their 8 left columns, 640x400; "Hi" in light gray (42 -> 170) on black.
    const auto& text = gif.frames[3];
    EXPECT_TRUE(text.has_local_table);
    for (int cell = 0; cell < 2; ++cell) {
        const auto code = static_cast<std::uint8_t>("Hi"[cell]);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 8; ++x) {
                const bool lit = pc::text_cell_row(code, y) & (0x100 >> x);
                EXPECT_EQ(at(text, cell * 8 + x, y), lit ? (Rgb8{170, 170, 170}) : (Rgb8{0, 0, 0}))
                    << "cell " << cell << " x " << x << " y " << y;
            }
    }
    EXPECT_EQ(at(text, 30, 50), (Rgb8{0, 0, 0})) << "the square is gone";
    // The cursor after "Hi", in cell 2: lit in rows 14-15, then only those
    // rows change when it goes dark.
    for (int x = 16; x < 24; ++x) {
        EXPECT_EQ(at(text, x, 14), (Rgb8{170, 170, 170})) << "x " << x;
        EXPECT_EQ(at(text, x, 13), (Rgb8{0, 0, 0})) << "x " << x;
    }
    const auto& blink = gif.frames[4];
    EXPECT_EQ((std::array{blink.top, blink.height}), (std::array{14, 2}));
    EXPECT_GE(blink.left, 16);
    EXPECT_LE(blink.left + blink.width, 24);
    EXPECT_EQ(at(blink, 16, 14), (Rgb8{0, 0, 0}));
}

TEST(GifRecorder, PicturesThatShowNoChangeAreMergedIntoTheOneBefore) {
    TempDir dir;
    const auto path = dir.path() / "same.gif";
    record(path, [] {
        set_video_mode(0x13);
        wait_ticks(1);
        // Different bytes and a different DAC, the same colours: entry 9
        // made black, the screen filled with it.
        const DacColour black{0, 0, 0};
        set_dac_entry(9, &black);
        for (int i = 0; i < 64'000; ++i) screen[i] = 9;
        wait_ticks(1);
        screen[0] = 15;
        wait_ticks(1);
    });
    const auto gif = decode_gif(path);
    ASSERT_EQ(gif.frames.size(), 2u);
    EXPECT_EQ(cs(retrace_after_tick_ms(2) - retrace_ms), gif.frames[0].delay_cs);
    EXPECT_EQ((std::array{gif.frames[1].left, gif.frames[1].top, gif.frames[1].width, gif.frames[1].height}),
              (std::array{0, 0, 2, 2}));
}

// Colours that change and change back: the frame between carries a table of
// its own, the one after is back on the first frame's. (giflib keeps a copy
// of the table between, which the sanitizers' run sees should it be lost.)
TEST(GifRecorder, AFrameBackOnTheFirstColoursCarriesNoTableOfItsOwn) {
    TempDir dir;
    const auto path = dir.path() / "back.gif";
    record(path, [] {
        set_video_mode(0x13);
        screen[0] = 4;
        wait_ticks(1);
        DacColour colour{};
        get_dac_entry(4, &colour);
        const DacColour green{0, 63, 0};
        set_dac_entry(4, &green);
        wait_ticks(1);
        set_dac_entry(4, &colour);
        wait_ticks(1);
    });
    const auto gif = decode_gif(path);
    ASSERT_EQ(gif.frames.size(), 3u);
    EXPECT_FALSE(gif.frames[0].has_local_table);
    EXPECT_TRUE(gif.frames[1].has_local_table);
    EXPECT_EQ(at(gif.frames[1], 0, 0), (Rgb8{0, 255, 0}));
    EXPECT_FALSE(gif.frames[2].has_local_table);
    EXPECT_EQ(at(gif.frames[2], 0, 0), at(gif.frames[0], 0, 0));
}

TEST(GifRecorder, UnchangedPixelsInsideTheRectangleAreLeftTransparent) {
    TempDir dir;
    const auto path = dir.path() / "corners.gif";
    record(path, [] {
        set_video_mode(0x13);
        // A picture of stripes in colours 1-8, then two far corners changed to 15.
        for (int i = 0; i < 64'000; ++i) screen[i] = static_cast<std::uint8_t>(1 + (i / 320) % 8);
        wait_ticks(1);
        screen[0] = 15;
        screen[63'999] = 15;
        wait_ticks(1);
    });
    const auto gif = decode_gif(path);
    ASSERT_EQ(gif.frames.size(), 2u);
    EXPECT_EQ(gif.frames[0].transparent, -1) << "the first frame covers a screen that shows nothing yet";
    const auto& corners = gif.frames[1];
    EXPECT_EQ((std::array{corners.left, corners.top, corners.width, corners.height}), (std::array{0, 0, 640, 400}));
    EXPECT_GE(corners.transparent, 0);
    EXPECT_NE(corners.transparent, 1) << "an index the picture uses cannot stand for 'unchanged'";
    // Default palette: 15 is white, 1 is blue (0, 0, 42 -> 170).
    EXPECT_EQ(at(corners, 0, 0), (Rgb8{255, 255, 255}));
    EXPECT_EQ(at(corners, 639, 399), (Rgb8{255, 255, 255}));
    EXPECT_EQ(at(corners, 2, 0), (Rgb8{0, 0, 170}));
    EXPECT_TRUE(std::equal(gif.frames[0].shown.begin() + 640 * 2, gif.frames[0].shown.end() - 640 * 2,
                           corners.shown.begin() + 640 * 2))
        << "everything else is as the first frame left it";
}

TEST(GifRecorder, AFrameLongerThanHalfASecondIsShownAgainEveryHalfSecond) {
    // 700 s: also more than the 655.35 s a 16-bit count of centiseconds holds.
    // 1.23 s: two half seconds and the rest.
    const struct {
        std::int64_t cs;
        std::vector<int> delays;
    } holds[] = {{70'000, {}}, {123, {50, 50, 23}}};
    for (const auto& hold : holds) {
        SCOPED_TRACE(hold.cs);
        TempDir held_dir;
        const auto held_path = held_dir.path() / "held.gif";
        RecordedRun held(held_path, black_for_retraces(1));
        held.recorder.finish_at(pc::timeline::retrace_start(1) + hold.cs * pc::timeline::units_per_second / 100);
        const auto gif = decode_gif(held_path);
        ASSERT_EQ(gif.frames.size(), static_cast<std::size_t>((hold.cs + 49) / 50));
        EXPECT_EQ(gif.total_cs(), hold.cs);
        for (std::size_t i = 0; i < gif.frames.size(); ++i) {
            EXPECT_LE(gif.frames[i].delay_cs, 50) << "frame " << i;
            if (i + 1 < gif.frames.size()) {
                EXPECT_EQ(gif.frames[i].delay_cs, 50) << "frame " << i;
            }
            if (i == 0) continue;
            EXPECT_EQ(gif.frames[i].width * gif.frames[i].height, 1) << "a repeat is a pixel that changes nothing";
            EXPECT_TRUE(gif.frames[i].shown == gif.frames[0].shown);
        }
        if (!hold.delays.empty()) {
            std::vector<int> delays;
            for (const auto& frame : gif.frames) delays.push_back(frame.delay_cs);
            EXPECT_EQ(delays, hold.delays);
        }
    }
}

TEST(GifRecorder, WritesUnderAWorkingNameUntilTheProgramEnds) {
    TempDir dir;
    const auto path = dir.path() / "run.gif";
    RecordedRun run(path, black_for_retraces(2));
    const std::filesystem::path working = run.recorder.working_path();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(working.parent_path(), dir.path());
    EXPECT_TRUE(std::filesystem::is_regular_file(working));
    run.recorder.finish(0);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(working));
}

struct LeftBehind {
    std::size_t entries;  // in the recording's folder
    bool file;
    std::string message;
};

LeftBehind end_run(bool show_a_picture, void (*end)(host::GifRecorder&)) {
    TempDir dir;
    const auto path = dir.path() / "cut.gif";
    auto run = std::make_unique<RecordedRun>(path, black_for_retraces(show_a_picture ? 1 : 0));
    testing::internal::CaptureStderr();
    end(run->recorder);
    run.reset();
    const auto entries = static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()));
    LeftBehind left{entries, std::filesystem::exists(path), testing::internal::GetCapturedStderr()};
    return left;
}

TEST(GifRecorder, LeavesNoFileWhenItCannotBeComplete) {
    struct Case {
        const char* name;
        bool picture;
        void (*end)(host::GifRecorder&);
        const char* message;
    };
    const Case cases[] = {
        // A stop is told in one line by the process, not by each output.
        {"stopped", true, [](host::GifRecorder& r) { r.abandon(); }, ""},
        {"stopped before any picture", false, [](host::GifRecorder& r) { r.abandon(); }, ""},
        {"ended before any picture", false, [](host::GifRecorder& r) { r.finish(1); }, "showed no picture"},
        {"destroyed without an end", true, [](host::GifRecorder&) {}, ""},
    };
    for (const Case& c : cases) {
        const LeftBehind left = end_run(c.picture, c.end);
        EXPECT_FALSE(left.file) << c.name;
        EXPECT_EQ(left.entries, 0u) << c.name << ": neither the GIF nor its working file";
        if (*c.message) {
            EXPECT_NE(left.message.find(c.message), std::string::npos) << c.name << ": " << left.message;
            EXPECT_NE(left.message.find("cut.gif was not written"), std::string::npos) << c.name << ": " << left.message;
        } else {
            EXPECT_EQ(left.message, "") << c.name;
        }
    }
}

TEST(GifRecorder, AFolderItCannotWriteInFailsAtTheStart) {
    TempDir dir;
    EXPECT_THROW(host::GifRecorder(dir.path() / "missing" / "x.gif"), host::FrontEndError);
}

TEST(GifRecorder, AnInterruptLeavesNoFileAndSaysSo) {
    TempDir dir;
    const auto file = dir.path() / "interrupted.gif";
    const auto [status, err] = recorded_programs::record_until_interrupted(file);
    EXPECT_EQ(status, 128 + SIGINT);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "neither the GIF nor its working file";
    EXPECT_EQ(err, "drowsmere: stopped by SIGINT, so " + file.string() + " was not written\n");
    // The stop belonged to that run: a program run after it is not stopped.
    pc::Machine next;
    EXPECT_NO_THROW(next.check_stop());
}

}  // namespace
