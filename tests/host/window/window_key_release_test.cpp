// The window hands the program a key's release as well as its press: a
// program waiting for the left arrow to go down and come up again ends only
// once both have come, and not while the key is still held. The release of
// a key the window kept for itself (pause, seeking, screenshot) never reaches
// the program, while a key the program was given comes up for it even while
// paused.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "window_desktop.h"

using namespace window_testing;
using namespace std::chrono_literals;

namespace {

class WindowKeyRelease : public DesktopFixture {};

TEST_F(WindowKeyRelease, AKeyIsHeldFromItsPressToItsRelease) {
    RunningCommand shown("key-probe", folder_.path(), {"--window", "--exit-at-end"}, on_desktop());
    std::vector<unsigned long> windows;
    for (auto waited = 0ms; windows.empty() && waited < patience; waited += 100ms) {
        std::this_thread::sleep_for(100ms);
        ASSERT_TRUE(shown.running()) << "the program ended before any key";
        windows = windows_named("Key probe");
    }
    ASSERT_EQ(windows.size(), 1u);
    const std::string id = std::to_string(windows[0]);
    desktop_->run("xdotool", {"windowfocus", "--sync", id, "keydown", "Left"});
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(shown.running()) << "the key was let go before it was released";
    desktop_->run("xdotool", {"windowfocus", "--sync", id, "keyup", "Left"});
    EXPECT_EQ(shown.wait().status, 5) << "5: down, up, and the arrow's keystroke read";
}

// The left arrow's make code in scan code set 1: the one key the probe is given.
constexpr unsigned left_scan_code = 0x4B;

TEST_F(WindowKeyRelease, OnlyTheKeysTheProgramSawGoDownComeUpForIt) {
    RunningCommand shown("key-probe", folder_.path(),
                         {"--window", "--exit-at-end", "--keys-out", "keys.txt", "--pacing-log", log().string()},
                         on_desktop());
    // Over a second in, so that going back by a second is a seek of its own.
    ASSERT_TRUE(wait_for_log(shown, log(), [](const std::vector<Retrace>& retraces) { return retraces.size() > 90; }))
        << shown.err_so_far();
    const auto windows = windows_named("Key probe");
    ASSERT_EQ(windows.size(), 1u);
    const unsigned long window = windows[0];
    const std::string id = std::to_string(window);
    // Where the title says the show is paused, once it says what `ready` accepts.
    const auto paused_once = [&](auto ready) { return paused_retrace(wait_for_title(shown, window, ready)); };
    const auto is_paused = [](const std::string& t) { return paused_retrace(t).has_value(); };
    const auto is_running = [](const std::string& t) { return !paused_retrace(t); };
    // Presses and lets go of `key` while paused at `from`; where the show stands after.
    const auto seek_with = [&](const std::string& key, std::uint64_t from) {
        press(window, key);
        return paused_once([&](const std::string& t) { return paused_retrace(t) != from; });
    };

    // Every key of the window's own, each pressed and let go.
    press(window, "F9");
    const auto paused = paused_once(is_paused);
    ASSERT_TRUE(paused) << title_of(window);
    const auto back_one = seek_with("Left", *paused);
    ASSERT_EQ(back_one, *paused - 1) << title_of(window);
    const auto back_a_second = seek_with("Prior", *back_one);
    ASSERT_TRUE(back_a_second && *back_a_second < *back_one) << title_of(window);
    ASSERT_EQ(seek_with("F10", *back_a_second), *back_a_second + 1) << title_of(window);
    press(window, "F12");
    press(window, "F9");
    ASSERT_FALSE(paused_once(is_running)) << "F9 did not set the show going again";

    // The program's own arrow goes down while the show runs and comes up
    // while it is paused; a letter typed meanwhile is kept by the paused window.
    desktop_->run("xdotool", {"windowfocus", "--sync", id, "keydown", "Left"});
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(shown.running()) << "the probe ended with the arrow still down";
    press(window, "F9");
    ASSERT_TRUE(paused_once(is_paused)) << title_of(window);
    press(window, "a");
    desktop_->run("xdotool", {"windowfocus", "--sync", id, "keyup", "Left"});
    press(window, "F9");
    const auto run = shown.wait();
    EXPECT_EQ(run.status, 5) << "5: down, up, and the arrow's keystroke read\n" << run.err;

    bool screenshot_saved = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
        screenshot_saved = screenshot_saved || entry.path().extension() == ".png";
    EXPECT_TRUE(screenshot_saved) << "F12 was not taken as the window's key";

    // Only the arrow the program was given: its presses (the desktop repeats
    // a held key) and one release, the last.
    const std::vector<LoggedKey> keys = read_logged_keys(folder_.path() / "keys.txt");
    const std::string logged = slurp(folder_.path() / "keys.txt");
    ASSERT_GE(keys.size(), 2u) << logged;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].scan_code, left_scan_code) << logged;
        EXPECT_EQ(keys[i].direction, i + 1 == keys.size() ? "up" : "down") << logged;
    }
}

}  // namespace
