// A key pressed in the window is kept in the run's key log with the retrace
// it arrived at, and that log replayed on the virtual clock gives the very
// pictures the window showed: the window's own recording and the replay's
// are the same frames, and two replays are the same files.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/gif_decoded.h"
#include "window_desktop.h"

using namespace window_testing;

namespace {

namespace fs = std::filesystem;
using testing_support::run_command;

// The space bar on the PC's keyboard: make code 39h in scan code set 1, and
// the ASCII space it types.
constexpr unsigned space_scan_code = 0x39;
constexpr unsigned space_ascii = 0x20;

struct ExportedFrame {
    std::uint64_t retrace = 0;
    std::string mode;
};

std::vector<ExportedFrame> index_of(const fs::path& folder) {
    std::vector<ExportedFrame> frames;
    const auto rows = testing_support::read_csv(folder / "frames.csv");
    for (std::size_t i = 1; i < rows.size(); ++i)
        if (rows[i].size() == 4) frames.push_back({std::stoull(rows[i][1]), rows[i][3]});
    return frames;
}

std::optional<std::uint64_t> first_text_frame(const std::vector<ExportedFrame>& frames) {
    for (const ExportedFrame& frame : frames)
        if (frame.mode == "03h") return frame.retrace;
    return std::nullopt;
}

std::map<std::string, std::string> files_of(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) files[entry.path().filename().string()] = slurp(entry.path());
    return files;
}

class WindowKeyLog : public DesktopFixture {};

TEST_F(WindowKeyLog, AKeyPressedInTheWindowReplaysToTheSamePicturesAtTheSameRetraces) {
    RunningCommand shown("drowsmere", folder_.path(),
                         {"--window", "--exit-at-end", "--keys-out", "keys.txt", "--record", "window.gif",
                          "--pacing-log", log().string()},
                         on_desktop());
    // A moment in: well after the show's first picture, long before its end.
    ASSERT_TRUE(wait_for_log(shown, log(), [](const std::vector<Retrace>& retraces) { return retraces.size() > 140; }))
        << shown.err_so_far();
    const auto windows = windows_named("Drowsmere");
    ASSERT_EQ(windows.size(), 1u);
    press(windows[0], "space");
    const auto window_run = shown.wait();
    ASSERT_EQ(window_run.status, 1) << window_run.err;

    // The press and the release, in that order, as the space bar's codes.
    const std::vector<LoggedKey> keys = read_logged_keys(folder_.path() / "keys.txt");
    ASSERT_EQ(keys.size(), 2u) << slurp(folder_.path() / "keys.txt");
    EXPECT_EQ(keys[0].direction, "down");
    EXPECT_EQ(keys[0].scan_code, space_scan_code);
    EXPECT_EQ(keys[0].ascii, space_ascii);
    EXPECT_EQ(keys[1].direction, "up");
    EXPECT_EQ(keys[1].scan_code, space_scan_code);
    EXPECT_EQ(keys[1].ascii, 0u);
    EXPECT_LE(keys[0].retrace, keys[1].retrace);
    const std::uint64_t pressed_at = keys[0].retrace;
    EXPECT_GT(pressed_at, 140u) << "the key came before it was pressed";

    const auto replay = run_command("drowsmere", folder_.path(),
                                    {"--keys-in", "keys.txt", "--frames", "replayed", "--record", "replayed.gif"});
    ASSERT_EQ(replay.status, 1) << replay.err;
    const auto again = run_command("drowsmere", folder_.path(), {"--keys-in", "keys.txt", "--frames", "again"});
    ASSERT_EQ(again.status, 1) << again.err;
    const auto whole = run_command("drowsmere", folder_.path(), {"--frames", "whole"});
    ASSERT_EQ(whole.status, 1) << whole.err;

    // The show sees the key at its next effect's check, after the retrace
    // it arrived at, and goes to the credits: earlier than the whole show.
    const std::vector<ExportedFrame> replayed = index_of(folder_.path() / "replayed");
    const auto credits = first_text_frame(replayed);
    const auto whole_credits = first_text_frame(index_of(folder_.path() / "whole"));
    ASSERT_TRUE(credits && whole_credits);
    EXPECT_GT(*credits, pressed_at);
    EXPECT_LT(*credits, *whole_credits);
    for (const ExportedFrame& frame : replayed) {
        if (frame.retrace < pressed_at) {
            EXPECT_EQ(frame.mode, "13h") << frame.retrace;
        }
    }

    // The window went to the credits at the retrace the replay did.
    std::optional<std::uint64_t> window_credits;
    for (const Retrace& retrace : read_pacing_log(log())) {
        if (retrace.mode == "03h" && !window_credits) window_credits = retrace.number;
    }
    EXPECT_EQ(window_credits, credits);

    EXPECT_EQ(files_of(folder_.path() / "replayed"), files_of(folder_.path() / "again"))
        << "a second replay gives the same pictures and index, byte for byte";

    // What the window recorded as it played is what the replay recorded.
    const gif_testing::DecodedGif from_window = gif_testing::decode_gif(folder_.path() / "window.gif");
    const gif_testing::DecodedGif from_replay = gif_testing::decode_gif(folder_.path() / "replayed.gif");
    ASSERT_EQ(from_window.width, from_replay.width);
    ASSERT_EQ(from_window.height, from_replay.height);
    ASSERT_EQ(from_window.frames.size(), from_replay.frames.size());
    for (std::size_t i = 0; i < from_window.frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_EQ(from_window.frames[i].delay_cs, from_replay.frames[i].delay_cs);
        EXPECT_TRUE(from_window.frames[i].shown == from_replay.frames[i].shown) << "the pictures differ";
    }
    // The recorder is given the same pictures at the same retraces either
    // way, so it writes the same file.
    EXPECT_TRUE(slurp(folder_.path() / "window.gif") == slurp(folder_.path() / "replayed.gif"));
}

}  // namespace
