// The video recorder on a machine running guest code: each format's pictures
// at the retraces that first showed them and a length equal to the run's,
// and nothing left behind by a run that does not end well.
#include <gtest/gtest.h>

#include <csignal>
#include <cmath>
#include <functional>
#include <sstream>

#include "host/app/run_program.h"
#include "host/base/front_end_error.h"
#include "host/capture/video_recorder.h"
#include "pc/platform.h"
#include "recorded_programs.h"
#include "support/command_run.h"
#include "support/guest_run.h"
#include "support/vga_timing.h"
#include "support/video_decoded.h"
#include "toolkit/hardware.h"

using namespace drowsmere;

namespace {

using testing_support::retrace_ms;
using testing_support::tick_ms;
using testing_support::retrace_after_tick_ms;

using host::RecordFormat;
using testing_support::GuestMachine;
using testing_support::TempDir;

// The square and its recolouring; a DAC entry no pixel uses changed after
// the next tick (no new picture); text mode after the next; then two ticks
// more: the run ends at tick 6, 1.4 ms after a retrace.
void square_then_text() {
    recorded_programs::square_then_recoloured();
    const DacColour unused{1, 2, 3};
    set_dac_entry(200, &unused);
    wait_ticks(1);
    recorded_programs::hi_in_text_mode();
}

struct FormatCase {
    const char* file;
    RecordFormat format;
    bool lossless;
};

const FormatCase formats[] = {
    {"run.mp4", RecordFormat::mp4, false},
    {"run.webm", RecordFormat::webm, false},
    {"run.mkv", RecordFormat::mkv, true},
    {"run.apng", RecordFormat::apng, true},
};

host::VideoRecorderSettings settings_for(const std::filesystem::path& path, const FormatCase& c) {
    host::VideoRecorderSettings settings;
    settings.path = path;
    settings.format = c.format;
    const auto range = host::quality_range(c.format);
    settings.quality = range ? range->standard : 0;
    // Every format on the monitor's own 640x400, where each point of the
    // picture is a whole 2x2 block (the canvas is the command's tests').
    settings.screen = host::monitor_pixel_screen();
    return settings;
}

std::array<std::uint8_t, 3> at(const video_testing::DecodedPicture& p, int x, int y) {
    const std::size_t i = static_cast<std::size_t>((y * 640 + x) * 3);
    return {p.rgb[i], p.rgb[i + 1], p.rgb[i + 2]};
}

TEST(VideoRecorder, PicturesStartAtTheirRetracesAndTheFileLastsAsLongAsTheRun) {
    for (const FormatCase& c : formats) {
        SCOPED_TRACE(c.file);
        TempDir dir;
        const auto path = dir.path() / c.file;
        GuestMachine guest;
        host::VideoRecorder recorder(settings_for(path, c));
        guest.machine.attach(recorder);
        guest.run(square_then_text);
        const double end_ms = pc::timeline::to_milliseconds(guest.machine.now());
        recorder.finish(0);
        EXPECT_EQ(recorder.pictures_written(), 4);

        const auto video = video_testing::decode_video(path);
        ASSERT_EQ(video.error, "");
        ASSERT_EQ(video.pictures.size(), 4u);
        const double first = retrace_ms;
        const double starts[] = {first, retrace_after_tick_ms(1), retrace_after_tick_ms(2), retrace_after_tick_ms(4)};
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(video.pictures[i].start_ms, starts[i] - first, 1.0) << "picture " << i;
        // The run does not end on a retrace: its own length, not the last
        // picture's retraces.
        EXPECT_GT(std::fmod(end_ms, retrace_ms), 1.0);
        EXPECT_NEAR(video.duration_ms, end_ms - first, 1.0);

        // The square, x 10-19 and y 20-29, doubled both ways; 21 expands to 85.
        using Rgb = std::array<std::uint8_t, 3>;
        if (c.lossless) {
            EXPECT_EQ(at(video.pictures[0], 25, 45), (Rgb{0, 0, 0}));
            EXPECT_EQ(at(video.pictures[1], 20, 40), (Rgb{255, 85, 0}));
            EXPECT_EQ(at(video.pictures[1], 39, 59), (Rgb{255, 85, 0}));
            EXPECT_EQ(at(video.pictures[1], 40, 59), (Rgb{0, 0, 0}));
            EXPECT_EQ(at(video.pictures[2], 30, 50), (Rgb{0, 255, 130}));
        } else {
            // Inside the square, away from its edges, only the colour
            // conversion counts: within a few steps.
            auto near = [](Rgb got, Rgb want) {
                for (int k = 0; k < 3; ++k)
                    if (std::abs(got[static_cast<std::size_t>(k)] - want[static_cast<std::size_t>(k)]) > 6) return false;
                return true;
            };
            EXPECT_TRUE(near(at(video.pictures[1], 30, 50), Rgb{255, 85, 0}));
            EXPECT_TRUE(near(at(video.pictures[2], 30, 50), Rgb{0, 255, 130}));
            EXPECT_TRUE(near(at(video.pictures[2], 300, 300), Rgb{0, 0, 0}));
        }
        EXPECT_NE(video.pictures[3].rgb, video.pictures[2].rgb) << "the text page";
    }
}

// The square and its recolouring, then the green square held for 37 ticks
// (about two seconds) until the run ends.
void square_held() {
    recorded_programs::square_then_recoloured();
    wait_ticks(37);
}

bool greenish(std::array<std::uint8_t, 3> got) {
    return got[0] < 12 && got[1] > 243 && std::abs(int{got[2]} - 130) <= 6;
}

TEST(VideoRecorder, AVideoShowsFourByThreeAndALongHoldCanBeSeekedInto) {
    const auto ffprobe = testing_support::installed_program("ffprobe");
    const auto ffmpeg = testing_support::installed_program("ffmpeg");
    if (!ffprobe || !ffmpeg) GTEST_SKIP() << "needs ffprobe and ffmpeg";
    struct Case {
        FormatCase format;
        // 640x400 filling a 4:3 screen: each pixel (640 / 4) / (400 / 3) =
        // 5/6 as wide as it is tall. WebM, which keeps only a display size,
        // says 640x480: the same. A PNG says nothing of its pixels.
        const char* probed;
        bool keyframes;  // a seek starts from one
    };
    const Case cases[] = {
        {formats[0], "sample_aspect_ratio=5:6\ndisplay_aspect_ratio=4:3\n", true},
        {formats[1], "sample_aspect_ratio=5:6\ndisplay_aspect_ratio=4:3\n", true},
        {formats[2], "sample_aspect_ratio=5:6\ndisplay_aspect_ratio=4:3\n", true},
        {formats[3], "sample_aspect_ratio=N/A\ndisplay_aspect_ratio=N/A\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format.file);
        TempDir dir;
        const auto path = dir.path() / c.format.file;
        GuestMachine guest;
        host::VideoRecorder recorder(settings_for(path, c.format));
        guest.machine.attach(recorder);
        guest.run(square_held);
        const double end_ms = pc::timeline::to_milliseconds(guest.machine.now());
        recorder.finish(0);

        const auto video = video_testing::decode_video(path);
        ASSERT_EQ(video.error, "");
        ASSERT_FALSE(video.pictures.empty());
        EXPECT_NEAR(video.duration_ms, end_ms - retrace_ms, 1.0) << "the hold lasts to the end of the run";
        double previous = 0;
        for (const auto& picture : video.pictures) {
            EXPECT_LE(picture.start_ms - previous, 500.0) << "a gap before " << picture.start_ms << " ms";
            previous = picture.start_ms;
        }
        EXPECT_LE(video.duration_ms - previous, 500.0) << "a gap before the end";

        // Every picture after the green square's first is that square again.
        const double held_from = retrace_after_tick_ms(2) - retrace_ms;
        std::size_t held = 0;
        for (const auto& picture : video.pictures) {
            if (picture.start_ms <= held_from + 1.0) continue;
            ++held;
            EXPECT_TRUE(greenish(at(picture, 30, 50))) << "at " << picture.start_ms << " ms";
            EXPECT_EQ(at(picture, 300, 300), (std::array<std::uint8_t, 3>{0, 0, 0}));
        }
        EXPECT_GE(held, static_cast<std::size_t>((video.duration_ms - held_from) / 500.0));

        const auto probed = testing_support::run_command(
            ffprobe->string(), dir.path(),
            {"-v", "error", "-select_streams", "v", "-show_entries", "stream=sample_aspect_ratio,display_aspect_ratio",
             "-of", "default=noprint_wrappers=1", c.format.file});
        EXPECT_EQ(probed.out, c.probed) << probed.err;

        // A seek starts at a keyframe before its target: one within half a
        // second of the hold's start, not the file's first alone.
        const auto packets = testing_support::run_command(
            ffprobe->string(), dir.path(),
            {"-v", "error", "-select_streams", "v", "-show_entries", "packet=pts_time,flags", "-of", "csv=p=0",
             c.format.file});
        bool key_in_hold = false;
        std::istringstream lines(packets.out);
        for (std::string line; std::getline(lines, line);) {
            const double ms = std::stod(line) * 1000.0;
            if (line.find(",K") != std::string::npos && ms > held_from && ms <= held_from + 501.0) key_in_hold = true;
        }
        if (c.keyframes) {
            EXPECT_TRUE(key_in_hold) << packets.out;
        }

        const auto seek = testing_support::run_command(
            ffmpeg->string(), dir.path(),
            {"-v", "error", "-ss", "1.8", "-i", c.format.file, "-frames:v", "1", "seek.png"});
        ASSERT_EQ(seek.status, 0) << seek.err;
        const auto sought = video_testing::decode_video(dir.path() / "seek.png");
        ASSERT_EQ(sought.error, "");
        ASSERT_EQ(sought.pictures.size(), 1u) << "a picture found at 1.8 s";
        EXPECT_TRUE(greenish(at(sought.pictures[0], 30, 50)));
    }
}

TEST(VideoRecorder, ARunThatDoesNotEndWellLeavesNothing) {
    struct Case {
        const char* name;
        bool picture;
        std::function<void(host::VideoRecorder&)> end;
        const char* message;
    };
    const Case cases[] = {
        // A stop is told in one line by the process, not by each output.
        {"stopped", true, [](host::VideoRecorder& r) { r.abandon(); }, ""},
        {"stopped before any picture", false, [](host::VideoRecorder& r) { r.abandon(); }, ""},
        {"ended before any picture", false, [](host::VideoRecorder& r) { r.finish(1); }, "showed no picture"},
        {"destroyed without an end", true, [](host::VideoRecorder&) {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string message;
        {
            GuestMachine guest;
            host::VideoRecorder recorder(settings_for(dir.path() / "cut.mp4", formats[0]));
            guest.machine.attach(recorder);
            if (c.picture) guest.run([] {
                set_video_mode(0x13);
                wait_ticks(2);
            });
            testing::internal::CaptureStderr();
            c.end(recorder);
            message = testing::internal::GetCapturedStderr();
        }
        EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "neither the video nor its working file";
        if (*c.message) {
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
            EXPECT_NE(message.find("cut.mp4 was not written"), std::string::npos) << message;
        } else {
            EXPECT_EQ(message, "");
        }
    }
}

TEST(VideoRecorder, AStopWhileTheEncoderCatchesUpLeavesNoFile) {
    // The program has ended, the encoder still has pictures to do (on the
    // virtual clock the machine runs ahead of it), and a signal comes.
    TempDir dir;
    GuestMachine guest;
    host::VideoRecorder recorder(settings_for(dir.path() / "late.webm", formats[1]));
    guest.machine.attach(recorder);
    guest.run([] {
        set_video_mode(0x13);
        for (int frame = 0; frame < 80; ++frame) {
            for (int i = 0; i < 64'000; ++i) screen[i] = static_cast<std::uint8_t>((i * 7 + frame * 13) ^ (i >> 7));
            wait_retrace();
        }
    });
    pc::request_stop(host::status_interrupted_base + SIGINT);
    EXPECT_THROW(recorder.finish(0), pc::ProgramStopped);
    testing::internal::CaptureStderr();
    recorder.abandon();
    const std::string message = testing::internal::GetCapturedStderr();
    pc::clear_stop_request();
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "neither the video nor its working file";
    EXPECT_EQ(message, "") << "the process says it, in its one line";
}

TEST(VideoRecorder, AFolderItCannotWriteInFailsAtTheStart) {
    TempDir dir;
    EXPECT_THROW(host::VideoRecorder(settings_for(dir.path() / "missing" / "x.mp4", formats[0])), host::FrontEndError);
}

TEST(VideoRecorder, AnInterruptLeavesNoFileAndSaysSo) {
    for (const char* name : {"interrupted.mp4", "interrupted.png"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        const auto [status, err] = recorded_programs::record_until_interrupted(dir.path() / name);
        EXPECT_EQ(status, 128 + SIGINT);
        EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "neither the video nor its working file";
        EXPECT_NE(err.find(std::string(name) + " was not written"), std::string::npos) << err;
    }
}

}  // namespace
