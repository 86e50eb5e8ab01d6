// The window of a program made with drowsmere_add_program carries the
// program's TITLE, on a desktop of the test's own.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/command_run.h"
#include "support/guest_run.h"
#include "support/virtual_desktop.h"

namespace {

using testing_support::RunningCommand;
using testing_support::TempDir;
using testing_support::VirtualDesktop;

TEST(ProgramWindow, IsTitledWithTheProgramsTitle) {
    if (const std::string missing = testing_support::missing_desktop_tools({"Xvfb", "xdotool"}); !missing.empty())
        GTEST_SKIP() << missing;
    VirtualDesktop desktop;
    ASSERT_FALSE(desktop.display().empty()) << "Xvfb did not start";
    TempDir dir;
    // Without a key the program shows 70 retraces, a second on the real clock.
    RunningCommand program("probe-program", dir.path(), {"--window", "--dir", DROWSMERE_ASSETS_DIR}, desktop.on_it());
    bool titled = false;
    while (!titled && program.running()) {
        titled = !desktop.run("xdotool", {"search", "--name", "^Probe$"}).empty();
        if (!titled) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const auto outcome = program.wait();
    EXPECT_TRUE(titled) << "no window named \"Probe\" while the program ran";
    EXPECT_EQ(outcome.status, 6) << outcome.err;
}

}  // namespace
