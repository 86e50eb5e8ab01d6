// What a program leaves on the screen as it ends is the last picture of
// every output: the frame export and the recordings show it from the next
// retrace for half a second. A program whose last picture was already shown
// ends its outputs where it ended.
//
// Each row runs a small program in the process, as its own command would,
// once with --frames and a GIF and once with an MKV (exact colours), and
// compares what they hold with the screen the row builds by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "host/app/run_program.h"
#include "monitor/frame_image.h"
#include "monitor/recording_screen.h"
#include "pc/default_palette.h"
#include "pc/video_card.h"
#include "support/canvas_picture.h"
#include "support/exported_frames.h"
#include "support/gif_decoded.h"
#include "support/guest_run.h"
#include "support/vga_timing.h"
#include "support/video_decoded.h"
#include "toolkit/hardware.h"

using namespace drowsmere;

namespace {

using testing_support::retrace_ms;
using testing_support::TempDir;

// Half a second of retraces at the VGA's own rate (about 70.09 Hz).
const int half_second_retraces = static_cast<int>(std::lround(500.0 / retrace_ms));

constexpr int frames_before_end = 10;
constexpr char goodbye[] = "Goodbye.";
constexpr std::size_t goodbye_length = sizeof goodbye - 1;

// Ten frames of mode 13h, each with a pixel more on row 0, drawn before its
// retrace so that each retrace shows it.
void ten_drawn_frames() {
    set_video_mode(0x13);
    for (int frame = 0; frame < frames_before_end; ++frame) {
        screen[frame] = 255;
        wait_retrace();
    }
}

int text_after_graphics() {
    ten_drawn_frames();
    set_video_mode(0x03);
    dos_print(goodbye);
    return 0;
}

int text_then_exit_call() {
    ten_drawn_frames();
    set_video_mode(0x03);
    dos_print(goodbye);
    dos_exit(5);
}

int prints_at_once() {
    dos_print(goodbye);
    return 0;
}

int pixel_after_last_retrace() {
    ten_drawn_frames();
    screen[100 * 320 + 160] = 15;
    return 0;
}

int colour_after_last_retrace() {
    ten_drawn_frames();
    const DacColour red{63, 0, 0};
    set_dac_entry(255, &red);
    return 0;
}

// The card's state a monitor is handed, built by hand.
struct Screen {
    std::uint8_t mode = pc::mode_text_80x25;
    std::vector<std::uint8_t> memory;
    pc::Palette palette = pc::vga_default_palette();
    int cursor_column = 0, cursor_row = 0;

    // As the card hands it to the monitors at `retrace`.
    pc::ScanOut scan_out(std::uint64_t retrace) const {
        return {.retrace = retrace,
                .mode = mode,
                .memory = memory,
                .palette = &palette,
                .cursor_column = cursor_column,
                .cursor_row = cursor_row};
    }

    // On a recording screen (the videos' 640x400), as shown at `retrace` (the cursor blinks).
    std::vector<std::uint8_t> rgb_at(std::uint64_t retrace,
                                     const host::RecordingScreen& screen = host::monitor_pixel_screen()) const {
        const host::ScaledPicture picture(host::frame_image(scan_out(retrace)), screen);
        std::vector<std::uint8_t> rgb;
        for (const host::Rgb8 c : picture.colours()) rgb.insert(rgb.end(), {c.red, c.green, c.blue});
        return rgb;
    }

    // On the GIF's 640x480 canvas.
    video_testing::CanvasPicture on_gif_canvas(std::uint64_t retrace) const {
        const host::IndexedImage image = host::frame_image(scan_out(retrace));
        std::vector<std::uint8_t> rgb;
        for (const std::uint8_t index : image.pixels) {
            const host::Rgb8 c = image.palette[index];
            rgb.insert(rgb.end(), {c.red, c.green, c.blue});
        }
        return video_testing::on_canvas(rgb, image.width, image.height, host::square_pixel_screen(640, 480));
    }
};

// The text page after a mode set and the goodbye: gray on black, the cursor
// after the last letter.
Screen goodbye_page() {
    Screen s;
    for (int cell = 0; cell < 80 * 25; ++cell) s.memory.insert(s.memory.end(), {' ', 0x07});
    for (std::size_t i = 0; i < goodbye_length; ++i) s.memory[i * 2] = static_cast<std::uint8_t>(goodbye[i]);
    s.cursor_column = static_cast<int>(goodbye_length);
    return s;
}

Screen ten_pixels() {
    Screen s;
    s.mode = pc::mode_320x200x256;
    s.memory.assign(320 * 200, 0);
    for (int x = 0; x < frames_before_end; ++x) s.memory[static_cast<std::size_t>(x)] = 255;
    return s;
}

Screen ten_pixels_and_one_more() {
    Screen s = ten_pixels();
    s.memory[100 * 320 + 160] = 15;
    return s;
}

Screen ten_pixels_in_red() {
    Screen s = ten_pixels();
    s.palette[255] = {63, 0, 0};
    return s;
}

struct EndCase {
    const char* id;
    int (*entry)();
    int status;
    std::uint64_t last_retrace_shown;  // before the program ended
    Screen (*final_screen)();
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.id; }

const EndCase unseen_endings[] = {
    {"TextAfterGraphics", text_after_graphics, 0, frames_before_end, goodbye_page},
    {"TextThenExitCall", text_then_exit_call, 5, frames_before_end, goodbye_page},
    {"PrintsAtOnce", prints_at_once, 0, 0, goodbye_page},
    {"PixelAfterLastRetrace", pixel_after_last_retrace, 0, frames_before_end, ten_pixels_and_one_more},
    {"ColourAfterLastRetrace", colour_after_last_retrace, 0, frames_before_end, ten_pixels_in_red},
};

int run(const EndCase& c, host::Options options) {
    return host::run_program({"end-screen", "test", nullptr, c.entry}, options);
}

class UnseenEnding : public ::testing::TestWithParam<EndCase> {
protected:
    // Runs the case with its output, `name` in a folder of the test's own:
    // "frames" is a frame export, any other name a recording.
    std::filesystem::path run_into(const std::string& name) {
        const EndCase& c = GetParam();
        host::Options options;
        const std::filesystem::path output = folder_.path() / name;
        if (name == "frames") options.frames_dir = output;
        else options.record_file = output;
        EXPECT_EQ(run(c, options), c.status);
        return output;
    }

private:
    const TempDir folder_;
};

TEST_P(UnseenEnding, TheFrameExportEndsOnTheScreenFromTheNextRetrace) {
    const EndCase& c = GetParam();
    const std::filesystem::path output = run_into("frames");
    ASSERT_FALSE(HasFailure());
    const video_testing::ExportedRun exported = video_testing::read_exported_run(output);
    ASSERT_EQ(exported.error, "");
    const Screen final_screen = c.final_screen();
    const std::uint64_t first = c.last_retrace_shown + 1;
    // Every picture from the one after the end: that screen, at its retrace,
    // and none after the half second.
    std::size_t from = 0;
    while (from < exported.pictures.size() && exported.pictures[from].retrace < first) ++from;
    ASSERT_LT(from, exported.pictures.size()) << "the screen at the end is in no picture";
    EXPECT_EQ(exported.pictures[from].retrace, first);
    for (std::size_t i = from; i < exported.pictures.size(); ++i) {
        const auto& picture = exported.pictures[i];
        EXPECT_LT(picture.retrace, first + static_cast<std::uint64_t>(half_second_retraces));
        EXPECT_TRUE(picture.rgb == final_screen.rgb_at(picture.retrace)) << "picture at retrace " << picture.retrace;
    }
}

TEST_P(UnseenEnding, TheGifHoldsTheScreenForHalfASecond) {
    const EndCase& c = GetParam();
    const std::filesystem::path output = run_into("end.gif");
    ASSERT_FALSE(HasFailure());
    const gif_testing::DecodedGif gif = gif_testing::decode_gif(output);
    ASSERT_FALSE(gif.frames.empty());
    const Screen final_screen = c.final_screen();
    // The recording starts at retrace 1; the screen at the end appears at
    // the retrace after the last one shown. A delay is in whole centiseconds.
    const double end_appears_ms = static_cast<double>(c.last_retrace_shown) * retrace_ms;
    double start_ms = 0;
    bool seen = false;
    for (const gif_testing::DecodedFrame& frame : gif.frames) {
        if (start_ms >= end_appears_ms - 10.0) {
            seen = true;
            // Lit or dark: the cursor blinks on, where there is one. On the
            // GIF's canvas, wherever the screen shows a pixel unblended.
            std::vector<std::uint8_t> shown;
            for (const host::Rgb8 p : frame.shown) shown.insert(shown.end(), {p.red, p.green, p.blue});
            const auto shows = [&](std::uint64_t retrace) {
                return video_testing::plain_points_differing(final_screen.on_gif_canvas(retrace), shown) == 0;
            };
            EXPECT_TRUE(shows(0) || shows(16)) << "the frame at " << start_ms << " ms";
        }
        start_ms += frame.delay_cs * 10.0;
    }
    EXPECT_TRUE(seen) << "the screen at the end is in no frame";
    EXPECT_NEAR(gif.total_cs() * 10.0 - end_appears_ms, half_second_retraces * retrace_ms, 10.0);
}

TEST_P(UnseenEnding, TheVideoEndsOnTheScreenHeldHalfASecond) {
    const EndCase& c = GetParam();
    const std::filesystem::path output = run_into("end.mkv");
    ASSERT_FALSE(HasFailure());
    const video_testing::DecodedVideo video = video_testing::decode_video(output);
    ASSERT_EQ(video.error, "");
    ASSERT_FALSE(video.pictures.empty());
    const Screen final_screen = c.final_screen();
    const std::uint64_t first = c.last_retrace_shown + 1;
    const double end_appears_ms = static_cast<double>(c.last_retrace_shown) * retrace_ms;
    std::size_t from = 0;
    while (from < video.pictures.size() && video.pictures[from].start_ms < end_appears_ms - 1.0) ++from;
    ASSERT_LT(from, video.pictures.size()) << "the screen at the end is in no picture";
    EXPECT_NEAR(video.pictures[from].start_ms, end_appears_ms, 1.0);
    for (std::size_t i = from; i < video.pictures.size(); ++i) {
        // The retrace this picture came at, from its time: the cursor's phase.
        const auto retrace = static_cast<std::uint64_t>(std::lround(video.pictures[i].start_ms / retrace_ms)) + 1;
        EXPECT_GE(retrace, first);
        EXPECT_TRUE(video.pictures[i].rgb == final_screen.rgb_at(retrace)) << "picture at " << video.pictures[i].start_ms << " ms";
    }
    EXPECT_NEAR(video.duration_ms - end_appears_ms, half_second_retraces * retrace_ms, 1.0);
}

INSTANTIATE_TEST_SUITE_P(EachEnding, UnseenEnding, ::testing::ValuesIn(unseen_endings),
                         [](const auto& row) { return std::string(row.param.id); });

// Programs whose last picture is on the screen when they end: a retrace
// showed it, and the cursor's blink since then is no change of theirs.
int ends_after_its_last_retrace() {
    ten_drawn_frames();
    return 0;
}

int text_waited_through_a_blink() {
    set_video_mode(0x03);
    dos_print(goodbye);
    for (int frame = 0; frame < 20; ++frame) wait_retrace();
    return 0;
}

struct SeenCase {
    const char* id;
    int (*entry)();
    int retraces;  // the program's own length: it ends at that retrace's start
};

void PrintTo(const SeenCase& c, std::ostream* out) { *out << c.id; }

const SeenCase seen_endings[] = {
    {"GraphicsShownAtItsRetrace", ends_after_its_last_retrace, frames_before_end},
    {"TextWaitedThroughABlink", text_waited_through_a_blink, 20},
};

class SeenEnding : public ::testing::TestWithParam<SeenCase> {};

TEST_P(SeenEnding, TheRecordingsEndWhereTheProgramDid) {
    const SeenCase& c = GetParam();
    // From retrace 1, where a recording starts, to the program's end.
    const double length_ms = (c.retraces - 1) * retrace_ms;
    const TempDir dir;
    host::Options options;
    options.record_file = dir.path() / "end.gif";
    options.frames_dir = dir.path() / "frames";
    ASSERT_EQ(host::run_program({"end-screen", "test", nullptr, c.entry}, options), 0);
    const gif_testing::DecodedGif gif = gif_testing::decode_gif(*options.record_file);
    EXPECT_NEAR(gif.total_cs() * 10.0, length_ms, 10.0);
    const video_testing::ExportedRun exported = video_testing::read_exported_run(*options.frames_dir);
    ASSERT_EQ(exported.error, "");
    ASSERT_FALSE(exported.pictures.empty());
    EXPECT_LE(exported.pictures.back().retrace, static_cast<std::uint64_t>(c.retraces));

    options.frames_dir.reset();
    options.record_file = dir.path() / "end.mkv";
    ASSERT_EQ(host::run_program({"end-screen", "test", nullptr, c.entry}, options), 0);
    const video_testing::DecodedVideo video = video_testing::decode_video(*options.record_file);
    ASSERT_EQ(video.error, "");
    EXPECT_NEAR(video.duration_ms, length_ms, 1.0);
}

INSTANTIATE_TEST_SUITE_P(EachEnding, SeenEnding, ::testing::ValuesIn(seen_endings),
                         [](const auto& row) { return std::string(row.param.id); });

}  // namespace
