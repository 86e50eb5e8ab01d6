// The window's own writers (the pacing log and F12's screenshot) given a
// device or standard output instead of a new file, on a desktop of the
// test's own.
#include <thread>

#include "support/output_device_node.h"
#include "window_desktop.h"

namespace {

using namespace window_testing;
namespace fs = std::filesystem;

// The tests compare this whole set with the names they expect, so a working file left behind fails
// them as much as a missing file does.
std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

class WindowOutputTargets : public DesktopFixture {};

TEST_F(WindowOutputTargets, ThePacingLogStreamsToStandardOutput) {
    RunningCommand shown("drowsmere", folder_.path(), {"--window", "--exit-at-end", "--key-at", "0", "--pacing-log", "-"},
                         on_desktop());
    const auto outcome = shown.wait();
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    std::istringstream lines(outcome.out);
    std::string line, last;
    std::getline(lines, line);
    EXPECT_EQ(line, "retrace,ideal_ms,arrival_ms,presented_ms,mode,unix_ms");
    int retraces = 0;
    // A line is counted only when another follows it, so the last one, which must be the end line,
    // stays out: twelve retraces and the end line give 12.
    while (std::getline(lines, line)) {
        if (!last.empty()) ++retraces;
        last = line;
    }
    EXPECT_GT(retraces, 10);
    EXPECT_EQ(last.rfind("end,", 0), 0u) << last;
    EXPECT_NE(outcome.err.find("Not bad for 7 hours work ;)"), std::string::npos)
        << "the program's own text goes to standard error: " << outcome.err;
    EXPECT_EQ(names_in(folder_.path()), std::set<std::string>{"eye.dat"});
}

TEST_F(WindowOutputTargets, ThePacingLogIsWrittenThroughADevice) {
    const fs::path device = folder_.path() / "pacing.csv";
    if (const std::string why = output_testing::make_null_device(device); !why.empty()) GTEST_SKIP() << why;
    RunningCommand shown("drowsmere", folder_.path(), {"--window", "--exit-at-end", "--key-at", "0", "--pacing-log", "pacing.csv"},
                         on_desktop());
    const auto outcome = shown.wait();
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    // The name must still be the device afterwards; a finished log renamed over it would have put
    // a regular file there.
    EXPECT_TRUE(output_testing::is_null_device(device));
    EXPECT_EQ(names_in(folder_.path()), (std::set<std::string>{"eye.dat", "pacing.csv"}));
}

// The screenshot's name is the program's and the retrace of the picture shown:
// at the end, the frame export's last one.
TEST_F(WindowOutputTargets, AScreenshotOntoADeviceLeavesTheDevice) {
    // The export has to come first, because the name of its last frame gives the name under which
    // the device is made.
    const std::string last_frame = export_credits();
    ASSERT_NE(last_frame, "");
    // The exported frames have to go, or the folder listing at the end would not match.
    fs::remove_all(folder_.path() / "frames");
    const fs::path device = folder_.path() / ("drowsmere-" + last_frame);
    if (const std::string why = output_testing::make_null_device(device); !why.empty()) GTEST_SKIP() << why;

    RunningCommand shown = show_in_a_window();
    // Returns once the log has its end line, so F12 is pressed on the final picture, whose retrace
    // is the one in the device's name.
    const std::optional<unsigned long> window = window_left_at_the_credits(shown);
    ASSERT_TRUE(window) << "no one window stayed at the credits";
    press(*window, "F12");
    const auto give_up = std::chrono::steady_clock::now() + patience;
    // Waits for the message before space is pressed, so the program is not told to go on while the
    // screenshot is still being written. It also stops if the program ends or the time runs out,
    // and the checks below then report it.
    while (shown.err_so_far().find("screenshot") == std::string::npos && shown.running() &&
           std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(5ms);
    press(*window, "space");
    const auto outcome = shown.wait();
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("screenshot saved to "), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find(device.filename().string()), std::string::npos) << outcome.err;
    EXPECT_TRUE(output_testing::is_null_device(device));
    // pacing.csv is there because show_in_a_window asks for a log, which
    // window_left_at_the_credits reads.
    EXPECT_EQ(names_in(folder_.path()), (std::set<std::string>{"eye.dat", device.filename().string(), "pacing.csv"}));
}

}  // namespace
