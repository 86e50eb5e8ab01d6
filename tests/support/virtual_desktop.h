#pragma once
// An X server of the test's own with no screen (Xvfb), on a display number
// it picks itself, and the desktop tools run against it; never the user's.
#include <optional>
#include <string>
#include <vector>

#include "support/command_run.h"
#include "support/guest_run.h"

namespace testing_support {

class VirtualDesktop {
public:
    VirtualDesktop();
    ~VirtualDesktop();
    VirtualDesktop(const VirtualDesktop&) = delete;
    VirtualDesktop& operator=(const VirtualDesktop&) = delete;
    // Empty when Xvfb is missing or did not start.
    const std::string& display() const { return display_; }
    // Options that put a program on this desktop.
    CommandOptions on_it(CommandOptions options = {}) const;
    // Runs an installed tool (xdotool, xwd, ...) on this desktop; its standard output.
    std::string run(const std::string& tool, const std::vector<std::string>& arguments) const;
    // Ends the X server as a desktop that goes away does, for a test of what
    // its programs do then. Asked to end, not killed, so that it removes its
    // socket and lock file and leaves the display number free again.
    void stop();

private:
    TempDir folder_;
    std::optional<RunningCommand> server_;
    std::string display_;
};

// Why a desktop test cannot run here, or empty: the tools it names are missing.
std::string missing_desktop_tools(const std::vector<std::string>& tools);

}  // namespace testing_support
