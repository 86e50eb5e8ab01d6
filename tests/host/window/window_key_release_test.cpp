// The window hands the program a key's release as well as its press: a
// program waiting for the left arrow to go down and come up again ends only
// once both have come, and not while the key is still held.
#include <gtest/gtest.h>

#include <chrono>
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

}  // namespace
