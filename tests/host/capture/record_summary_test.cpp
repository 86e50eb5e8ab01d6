// What a recording says on the terminal it runs at: how far it is, of how
// long where that is known, and what it wrote once it is done.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "host/capture/record_progress.h"
#include "host/terminal/terminal_pty.h"
#include "support/command_run.h"
#include "support/gif_decoded.h"
#include "support/guest_run.h"
#include "support/one_processor.h"
#include "support/video_decoded.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// 800 x 449 dots at 25.175 MHz.
constexpr double retrace_ms = 800.0 * 449.0 / 25'175'000.0 * 1000.0;

TEST(RecordSummary, SizesAreDecimalUnitsRoundedToOneDecimal) {
    struct Case {
        std::uintmax_t bytes;
        const char* said;
    };
    const std::vector<Case> cases{
        {0, "0 bytes"},           {1, "1 byte"},           {999, "999 bytes"},
        {1000, "1.0 kB"},         {1049, "1.0 kB"},        {1050, "1.1 kB"},
        {999'949, "999.9 kB"},    {999'950, "1.0 MB"},     {4'748'602, "4.7 MB"},
        {13'789'752, "13.8 MB"},  {2'500'000'000, "2.5 GB"},
    };
    for (const Case& c : cases) EXPECT_EQ(host::readable_size(c.bytes), c.said) << c.bytes << " bytes";
}

TEST(RecordSummary, OneLineSaysTheFileItsSizeItsLengthAndTheTimeTaken) {
    using std::chrono::duration;
    EXPECT_EQ(host::recording_summary("drowsmere", "show.mp4", 4'700'000, pc::timeline::retrace_start(1267),
                                      duration<double>(3.2)),
              "drowsmere: recorded show.mp4: 4.7 MB, 18.1 s (1,267 retraces) in 3.2 s");
    // 70 retraces are 0.99877 s; half a retrace more rounds up to the next one.
    EXPECT_EQ(host::recording_summary("toolkit-tour", "out/clip.gif", 812, pc::timeline::retrace_start(70),
                                      duration<double>(0.04)),
              "toolkit-tour: recorded out/clip.gif: 812 bytes, 1.0 s (70 retraces) in 0.0 s");
    EXPECT_EQ(host::recording_summary("drowsmere", "a.mkv", 1000, pc::timeline::retrace_start(1) / 2 + 1,
                                      duration<double>(0.0)),
              "drowsmere: recorded a.mkv: 1.0 kB, 0.0 s (1 retrace) in 0.0 s");
    // A day of retraces (70.086 a second) keeps every group of digits.
    EXPECT_EQ(host::recording_summary("drowsmere", "day.webm", 1, pc::timeline::retrace_start(6'055'430),
                                      duration<double>(61.24)),
              "drowsmere: recorded day.webm: 1 byte, 86399.6 s (6,055,430 retraces) in 61.2 s");
}

// The size as said, back in bytes, and half its last digit: what it may be off by.
struct SaidSize {
    double bytes = 0;
    double tolerance = 0;
};

SaidSize said_size(const std::string& number, const std::string& unit) {
    const double scale = unit == "kB" ? 1e3 : unit == "MB" ? 1e6 : unit == "GB" ? 1e9 : 1.0;
    const bool whole = number.find('.') == std::string::npos;
    return {std::stod(number) * scale, whole ? 0.0 : scale * 0.05};
}

struct ClipCase {
    const char* file;
    bool gif;
};

void PrintTo(const ClipCase& c, std::ostream* out) { *out << c.file; }

class RecordedClip : public testing::TestWithParam<ClipCase> {};

TEST_P(RecordedClip, OnATerminalItEndsWithTheSummaryOfWhatWasWritten) {
    const ClipCase c = GetParam();
    // The pseudo-terminal runs in a folder of its own; the file goes here.
    TempDir dir;
    const fs::path file = dir.path() / c.file;
    const auto run = terminal_pty::run_on_pty({"--start-at", "1", "--stop-at", "2", "--record", file.string()},
                                              {"TERM=xterm-256color"});
    ASSERT_EQ(run.status, 0) << run.screen;
    ASSERT_TRUE(fs::is_regular_file(file)) << run.screen;

    const std::regex summary("(^|\r\033\\[K|\n)drowsmere: recorded " + std::regex_replace(file.string(), std::regex("[.]"), "[.]") +
                             ": ([0-9.]+) (bytes|kB|MB), ([0-9.]+) s \\(([0-9,]+) retraces\\) in [0-9]+[.][0-9] s\r\n$");
    std::smatch said;
    ASSERT_TRUE(std::regex_search(run.screen, said, summary)) << run.screen;
    const SaidSize size = said_size(said[2], said[3]);
    EXPECT_LE(std::abs(size.bytes - static_cast<double>(fs::file_size(file))), size.tolerance)
        << said[0] << " for " << fs::file_size(file) << " bytes";
    EXPECT_EQ(said[4], "1.0") << "from 1 s to 2 s";

    // The retraces it holds, counted from the file itself.
    double length_ms = 0;
    if (c.gif) {
        const auto gif = gif_testing::decode_gif(file);
        ASSERT_FALSE(gif.frames.empty());
        length_ms = gif.total_cs() * 10.0;
    } else {
        const auto video = video_testing::decode_video(file);
        ASSERT_EQ(video.error, "");
        length_ms = video.duration_ms;
    }
    EXPECT_EQ(std::stoi(said[5]), static_cast<int>(std::lround(length_ms / retrace_ms)))
        << said[0] << " for " << length_ms << " ms";
}

TEST_P(RecordedClip, OffATerminalNothingIsSaid) {
    const ClipCase c = GetParam();
    TempDir dir;
    const auto run = testing_support::run_command(
        "drowsmere", dir.path(), {"--dir", DROWSMERE_ASSETS_DIR, "--start-at", "1", "--stop-at", "2", "--record", c.file});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "") << "a script reads standard error for what went wrong";
    EXPECT_TRUE(fs::is_regular_file(dir.path() / c.file));
}

INSTANTIATE_TEST_SUITE_P(Formats, RecordedClip, testing::Values(ClipCase{"clip.gif", true}, ClipCase{"clip.mkv", false}),
                         [](const auto& test) { return test.param.gif ? std::string("Gif") : std::string("Mkv"); });

TEST(RecordProgressLine, AClipWithAnEndSaysHowMuchOfItIsDone) {
    // VP9 on one processor takes seconds over 12 s of the show: longer than
    // the second the line waits before it shows.
    TempDir dir;
    const fs::path file = dir.path() / "long.webm";
    terminal_pty::PtyRun run;
    {
        const testing_support::OnOneProcessor one_processor;
        run = terminal_pty::run_on_pty({"--stop-at", "12", "--record", file.string()}, {"TERM=xterm-256color"});
    }
    ASSERT_EQ(run.status, 0) << run.screen;
    const std::regex line("\r--record: long[.]webm: ([0-9.]+) of 12[.]0 s recorded \\(([0-9]+)%\\)\033\\[K");
    // Up to the retrace on the screen at 12 s (70.086 a second), not included.
    const double clip_seconds = 841 * retrace_ms / 1000.0;
    int lines = 0;
    double last_seconds = -1;
    for (auto it = std::sregex_iterator(run.screen.begin(), run.screen.end(), line); it != std::sregex_iterator();
         ++it, ++lines) {
        const double seconds = std::stod((*it)[1]);
        const int percent = std::stoi((*it)[2]);
        EXPECT_GE(seconds, last_seconds) << "the line only goes forward";
        EXPECT_LE(seconds, 12.0);
        // Both said rounded: the seconds to a tenth, the percent to a whole.
        EXPECT_NEAR(percent, 100.0 * seconds / clip_seconds, 0.5 + 100.0 * 0.05 / clip_seconds) << (*it)[0];
        last_seconds = seconds;
    }
    EXPECT_GT(lines, 0) << "a recording of several seconds shows its progress: " << run.screen;
    EXPECT_EQ(run.screen.find("of the show recorded"), std::string::npos) << "the length is known";
    EXPECT_NE(run.screen.find("drowsmere: recorded " + file.string() + ": "), std::string::npos);
}

}  // namespace
