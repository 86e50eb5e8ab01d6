// --record FILE.mp4 / .webm / .mkv / .png as a user runs it, read back with
// libavformat and held against the frame export of the same run.
#include <gtest/gtest.h>

#include <pty.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cmath>
#include <fstream>
#include <iterator>
#include <thread>

extern "C" {
#include <libavcodec/version_major.h>
}

#include "support/canvas_picture.h"
#include "support/command_run.h"
#include "support/one_processor.h"
#include "support/exported_frames.h"
#include "support/guest_run.h"
#include "support/vga_timing.h"
#include "support/video_decoded.h"

namespace {

using testing_support::retrace_ms;
using testing_support::tick_ms;

namespace fs = std::filesystem;
using testing_support::run_command;
using testing_support::TempDir;

struct FormatCase {
    const char* file;
    const char* codec;
    // The show is cut by a key at this time: the picture, the bead banner, for
    // the longer runs the first wobble's full-screen motion, then the credits.
    const char* key_at;
    bool lossless;
    // Lossy formats, at the default quality: the mean and the worst error of
    // one colour component (0-255) over every pixel of every picture.
    // Measured on this run: MP4 3.28 and 94, WebM 3.12 and 101 (the
    // conversion to 8-bit BT.709 alone gives 1.69 and 4 over the whole
    // show); the bounds leave room for other builds of the encoders.
    double mean_bound;
    int worst_bound;
};

const FormatCase format_cases[] = {
    {"show.mp4", "h264", "6.2", false, 3.6, 130},
    {"show.webm", "vp9", "6.2", false, 3.6, 130},
    {"show.mkv", "h264", "6.2", true, 0, 0},
    {"show.png", "apng", "2", true, 0, 0},
};

// The files a run left in `dir` besides the frames folder and the show's own.
std::vector<std::string> left_files(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename() != "frames") names.push_back(entry.path().filename().string());
    return names;
}

TEST(VideoRecordCommand, EachFormatHoldsTheExportedPicturesAtTheirTimes) {
    for (const FormatCase& c : format_cases) {
        SCOPED_TRACE(c.file);
        TempDir dir;
        const auto run = run_command("drowsmere", dir.path(),
                                     {"--dir", DROWSMERE_ASSETS_DIR, "--frames", "frames", "--record", c.file,
                                      "--key-at", c.key_at});
        ASSERT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(run.err, "") << "no progress line when standard error is not a terminal";
        EXPECT_EQ(left_files(dir.path()), std::vector<std::string>{c.file}) << "the video and no working file";

        const video_testing::ExportedRun exported = video_testing::read_exported_run(dir.path() / "frames");
        ASSERT_EQ(exported.error, "");
        ASSERT_GT(exported.pictures.size(), 10u);
        const video_testing::DecodedVideo video = video_testing::decode_video(dir.path() / c.file);
        ASSERT_EQ(video.error, "");
        EXPECT_EQ(video.codec, c.codec);
        // The videos on the monitor's own 640x400 pixels, the animated PNG on a 640x480 canvas.
        const bool canvas = c.codec == std::string("apng");
        EXPECT_EQ(video.width, 640);
        EXPECT_EQ(video.height, canvas ? 480 : 400);
        ASSERT_EQ(video.pictures.size(), exported.pictures.size());

        const double origin = exported.pictures.front().time_ms;
        video_testing::ColourError error;
        for (std::size_t i = 0; i < exported.pictures.size(); ++i) {
            const auto& want = exported.pictures[i];
            const auto& got = video.pictures[i];
            // The retrace that first showed it, from the first picture's.
            EXPECT_NEAR(got.start_ms, want.time_ms - origin, 1.0) << "picture " << i;
            EXPECT_NEAR(got.start_ms, static_cast<double>(want.retrace - exported.pictures.front().retrace) * retrace_ms,
                        1.0)
                << "picture " << i;
            if (canvas) {
                const auto on_canvas = video_testing::on_canvas(want.own_rgb, want.width, want.height,
                                                                host::square_pixel_screen(640, 480));
                EXPECT_TRUE(got.rgb == on_canvas.rgb) << "picture " << i << " has other colours";
                continue;
            }
            if (c.lossless) {
                EXPECT_TRUE(got.rgb == want.rgb) << "picture " << i << " has other colours";
            }
            error.add(want.rgb, got.rgb);
        }
        if (!c.lossless) {
            std::printf("%s: mean colour error %.3f, worst %d\n", c.file, error.mean(), error.worst);
            EXPECT_LE(error.mean(), c.mean_bound);
            EXPECT_LE(error.worst, c.worst_bound);
        }

        // The credits stay 20 ticks, counted from a tick read before the
        // retrace that showed them; the pictures after theirs are the
        // cursor's blinks.
        auto credits_picture = exported.pictures.end();
        while (credits_picture != exported.pictures.begin() && std::prev(credits_picture)->mode == "03h") --credits_picture;
        ASSERT_NE(credits_picture, exported.pictures.end()) << "the credits in text mode end the run";
        const double credits = credits_picture->time_ms;
        EXPECT_LE(video.duration_ms, credits + 20 * tick_ms - origin + 1.0);
        EXPECT_GE(video.duration_ms, credits - retrace_ms + 19 * tick_ms - origin - 1.0);
    }
}

// The encoder's libraries, with the many codecs they bring, cost every start
// tens of milliseconds of CPU when linked: they are loaded only by a run that
// records a video (the test above), never by the program's start.
TEST(VideoRecordCommand, TheProgramStartsWithoutTheEncodersLibraries) {
    TempDir dir;
    testing_support::CommandOptions loader_trace;
    loader_trace.environment = {"LD_TRACE_LOADED_OBJECTS=1"};  // lists what the program loads, then stops
    const auto run = run_command("drowsmere", dir.path(), {}, loader_trace);
    ASSERT_NE(run.out.find("libSDL2"), std::string::npos) << "no list of libraries:\n" << run.out;
    EXPECT_EQ(run.out.find("libavcodec"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("libavformat"), std::string::npos) << run.out;
}

// A codec library that cannot be loaded ends a video recording in one line,
// leaving nothing; a run that records no video never notices it.
TEST(VideoRecordCommand, ABrokenCodecLibraryEndsOnlyAVideoRecording) {
    TempDir libraries;
    // An empty file where the loader looks first, under the name it looks for.
    std::ofstream(libraries.path() / ("libavcodec.so." + std::to_string(LIBAVCODEC_VERSION_MAJOR)));
    testing_support::CommandOptions broken;
    broken.environment = {"LD_LIBRARY_PATH=" + libraries.path().string()};

    TempDir dir;
    const auto video = run_command("drowsmere", dir.path(), {"--dir", DROWSMERE_ASSETS_DIR, "--record", "show.mp4", "--key-at", "1"}, broken);
    EXPECT_EQ(video.status, 3);
    EXPECT_EQ(std::count(video.err.begin(), video.err.end(), '\n'), 1) << video.err;
    EXPECT_NE(video.err.find("cannot record a video"), std::string::npos) << video.err;
    EXPECT_TRUE(fs::is_empty(dir.path()));

    const auto gif = run_command("drowsmere", dir.path(), {"--dir", DROWSMERE_ASSETS_DIR, "--record", "show.gif", "--key-at", "1"}, broken);
    EXPECT_EQ(gif.status, 1) << gif.err;
    EXPECT_TRUE(fs::exists(dir.path() / "show.gif"));
}

TEST(VideoRecordCommand, ARunThatShowsNoPictureSaysSoAsTheCommandDoes) {
    TempDir dir;
    // No picture to load: the program exits before the first retrace.
    const auto o = run_command("drowsmere", dir.path(), {"--record", "none.webm"});
    EXPECT_EQ(o.status, 1) << "the program's own status";
    EXPECT_NE(o.err.find("drowsmere: --record: the program showed no picture, so none.webm was not written\n"),
              std::string::npos)
        << o.err;
    EXPECT_NE(o.err.find("drowsmere: eye.dat was not in "), std::string::npos) << o.err;
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(VideoRecordCommand, AnExtensionItCannotWriteIsRefusedBeforeAnythingIsMade) {
    for (const char* name : {"show.avi", "show", "show.mp4.txt", "show.jpg", ".mp4"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        const auto run = run_command("drowsmere", dir.path(), {"--dir", DROWSMERE_ASSETS_DIR, "--record", name});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        for (const char* works : {".gif", ".mp4", ".webm", ".mkv", ".png", ".apng"})
            EXPECT_NE(run.err.find(works), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "") << "the show never started";
        EXPECT_TRUE(fs::is_empty(dir.path()));
    }
}

TEST(VideoRecordCommand, VideoQualityIsCheckedAgainstTheFormat) {
    struct Case {
        std::vector<std::string> arguments;
        bool accepted;
        std::string range = "";  // what the refusal names of the numbers that would do
    };
    const std::string both = "0-51 for .mp4, 0-63 for .webm";
    const Case cases[] = {
        {{"--record", "a.mp4", "--video-quality", "0"}, true},
        {{"--record", "a.mp4", "--video-quality", "51"}, true},
        {{"--record", "a.mp4", "--video-quality", "52"}, false, "from 0 (best) to 51"},
        {{"--record", "a.webm", "--video-quality", "63"}, true},
        {{"--record", "a.webm", "--video-quality", "64"}, false, "from 0 (best) to 63"},
        {{"--record", "a.webm", "--video-quality", "9999999999"}, false, both},
        {{"--record", "a.webm", "--video-quality", "-1"}, false, both},
        {{"--record", "a.mp4", "--video-quality", "high"}, false, both},
        {{"--record", "a.mkv", "--video-quality", "20"}, false},
        {{"--record", "a.png", "--video-quality", "20"}, false},
        {{"--record", "a.gif", "--video-quality", "20"}, false},
        {{"--video-quality", "20"}, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"--dir", DROWSMERE_ASSETS_DIR, "--key-at", "0"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        std::string shown;
        for (const auto& a : c.arguments) shown += a + " ";
        SCOPED_TRACE(shown);
        TempDir dir;
        const auto run = run_command("drowsmere", dir.path(), arguments);
        if (c.accepted) {
            EXPECT_EQ(run.status, 1) << run.err;
        } else {
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
            EXPECT_NE(run.err.find("--video-quality"), std::string::npos) << run.err;
            EXPECT_NE(run.err.find(c.range), std::string::npos) << run.err;
            EXPECT_TRUE(fs::is_empty(dir.path()));
        }
    }
}

// A small file system of its own over a folder, for as long as the test runs;
// only where the tests may mount (as root, with the right to).
class SmallDisk {
public:
    SmallDisk(const fs::path& where, const char* size) : where_(where) {
        fs::create_directories(where);
        mounted_ = ::mount("tmpfs", where.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }

private:
    fs::path where_;
    bool mounted_ = false;
};

TEST(VideoRecordCommand, AFullDiskEndsTheRunWithOneLineAndNoFile) {
    for (const char* name : {"show.mp4", "show.webm", "show.mkv", "show.png"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        const SmallDisk disk(dir.path() / "out", "64k");  // a few pictures fit, not the show
        if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here (needs root)";
        const auto run = run_command("drowsmere", dir.path() / "out", {"--dir", DROWSMERE_ASSETS_DIR, "--record", name});
        EXPECT_EQ(run.status, 3);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(name), std::string::npos) << run.err;
        EXPECT_TRUE(fs::is_empty(dir.path() / "out")) << "neither the video nor its working file";
    }
}

TEST(VideoRecordCommand, ASignalMidRecordingLeavesNoFileAndSaysSo) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        TempDir dir;
        testing_support::CommandOptions options;
        // Once the working file holds its first bytes, the recording is under
        // way. On the real clock the show lasts its 18 s whatever the
        // machine's load, so the signal always comes before its end.
        options.while_running = [&](pid_t pid) {
            for (int i = 0; i < 12'000; ++i) {
                for (const auto& entry : fs::directory_iterator(dir.path()))
                    if (entry.path().extension() == ".partial" && entry.file_size() > 0) {
                        ::kill(pid, signal);
                        return;
                    }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            ADD_FAILURE() << "the recording never got under way";
        };
        const auto run = run_command("drowsmere", dir.path(),
                                     {"--dir", DROWSMERE_ASSETS_DIR, "--no-display", "--record", "show.webm"}, options);
        EXPECT_EQ(run.status, 128 + signal);
        EXPECT_TRUE(fs::is_empty(dir.path())) << "neither the video nor its working file";
        EXPECT_NE(run.err.find("show.webm was not written"), std::string::npos) << run.err;
    }
}

// Runs the command with a terminal of its own on standard output and error
// (a pseudo-terminal, never the one the tests run in); what it wrote there.
// `one_core` keeps the command and its threads on one processor.
struct TerminalRun {
    int status = -1;
    std::string screen;
};

TerminalRun run_on_a_terminal(const fs::path& dir, const std::vector<std::string>& arguments, bool one_core = false) {
    TerminalRun result;
    const std::string binary = std::string(DROWSMERE_BINARY_DIR) + "/drowsmere";
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int terminal = -1;
    winsize size{};
    size.ws_row = 40;
    size.ws_col = 120;
    const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, &size);
    if (pid < 0) return result;
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::setenv("TERM", "xterm-256color", 1);
        if (one_core) testing_support::pin_to_one_processor();
        ::execv(binary.c_str(), argv.data());
        ::_exit(127);
    }
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(terminal, buffer, sizeof buffer);
        if (got <= 0) break;  // EIO once the command has closed its side
        result.screen.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(terminal);
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

TEST(VideoRecordCommand, ProgressIsShownOnATerminalAndTakenAwayAtTheEnd) {
    // On one processor this much of the show takes the encoder a few
    // seconds, past the second in which nothing is shown.
    TempDir dir;
    const auto run = run_on_a_terminal(dir.path(), {"--dir", DROWSMERE_ASSETS_DIR, "--record", "show.webm",
                                                    "--key-at", "6.2"}, true);
    EXPECT_EQ(run.status, 1);
    const std::size_t last = run.screen.rfind(" s of the show recorded");
    ASSERT_NE(last, std::string::npos) << run.screen;
    EXPECT_NE(run.screen.find("\r--record: show.webm: "), std::string::npos) << run.screen;
    EXPECT_NE(run.screen.find("\r\033[K", last), std::string::npos) << "the line is cleared at the end";
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "show.webm"));
    // The credits, on the same terminal, start on a line of their own: the
    // progress line made way for them.
    const std::size_t credits = run.screen.find("Drowsmere v");
    ASSERT_NE(credits, std::string::npos) << run.screen;
    const std::string before = run.screen.substr(0, credits);
    const std::size_t progress_end = before.rfind("recorded");
    if (progress_end != std::string::npos) {
        EXPECT_NE(before.find("\r\033[K", progress_end), std::string::npos) << "the credits wrote over the line";
    }
    // Standard error that is not a terminal gets no progress: the format
    // test above holds it empty.
}

TEST(VideoRecordCommand, ARecordingIsNotPouredOntoATerminal) {
    TempDir dir;
    const auto run = run_on_a_terminal(dir.path(), {"--dir", DROWSMERE_ASSETS_DIR, "--record", "-", "--record-format", "gif"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.screen, "drowsmere: --record: standard output is a terminal; send it to a file or a pipe\r\n");
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(VideoRecordCommand, BesideTheTerminalTheRecordingHoldsWhatItShowed) {
    // The terminal plays the show on the real clock while the recording is
    // encoded beside it; the timeline is the same, so are the pictures.
    TempDir dir;
    const auto run = run_on_a_terminal(dir.path(), {"--dir", DROWSMERE_ASSETS_DIR, "--terminal", "--frames", "frames",
                                                    "--record", "show.mp4", "--key-at", "1"});
    ASSERT_EQ(run.status, 1) << run.screen;
    EXPECT_EQ(run.screen.find("of the show recorded"), std::string::npos) << "no progress beside a live front end";
    const video_testing::ExportedRun exported = video_testing::read_exported_run(dir.path() / "frames");
    ASSERT_EQ(exported.error, "");
    const video_testing::DecodedVideo video = video_testing::decode_video(dir.path() / "show.mp4");
    ASSERT_EQ(video.error, "");
    ASSERT_EQ(video.pictures.size(), exported.pictures.size());
    const double origin = exported.pictures.front().time_ms;
    video_testing::ColourError error;
    for (std::size_t i = 0; i < exported.pictures.size(); ++i) {
        EXPECT_NEAR(video.pictures[i].start_ms, exported.pictures[i].time_ms - origin, 1.0) << "picture " << i;
        error.add(exported.pictures[i].rgb, video.pictures[i].rgb);
    }
    // The bounds of the format test above.
    EXPECT_LE(error.mean(), 3.6);
    EXPECT_LE(error.worst, 130);
}

}  // namespace
