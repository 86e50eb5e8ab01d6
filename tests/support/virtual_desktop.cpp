/*
 * Starts Xvfb, learns its display number from its output and hands that to the programs run
 * against it. The constructor waits until the number is known, the server ends or time runs out;
 * in the last two cases the display name stays empty.
 */
#include "support/virtual_desktop.h"

#include <signal.h>

#include <chrono>
#include <thread>

namespace testing_support {

VirtualDesktop::VirtualDesktop() {
    const auto xvfb = installed_program("Xvfb");
    if (!xvfb) return;
    CommandOptions options;
    options.limit = std::chrono::seconds(60);
    // -displayfd 1: Xvfb writes the display number it took to standard
    // output once it takes connections.
    server_.emplace(xvfb->string(), folder_.path(),
                    std::vector<std::string>{"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                                             "-noreset"},
                    options);
    const auto give_up = std::chrono::steady_clock::now() + options.limit;
    while (server_->running() && std::chrono::steady_clock::now() < give_up) {
        const std::string out = server_->out_so_far();
        // Waits for the newline, since a number read without it could be cut short. For "12\n" the
        // end is 2 and the name becomes ":12".
        if (const auto end = out.find('\n'); end != std::string::npos) {
            // Appended into a new string: gcc 12 takes `":" + std::string`,
            // or a short assignment, for an overlapping copy (-Wrestrict).
            std::string name;
            name.reserve(end + 1);
            name.push_back(':');
            name.append(out, 0, end);
            display_ = std::move(name);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

VirtualDesktop::~VirtualDesktop() { stop(); }

// Waits for the server to exit before dropping it. Dropping it makes a second call do nothing, so
// the destructor may follow an explicit stop.
void VirtualDesktop::stop() {
    if (!server_) return;
    server_->signal(SIGTERM);
    server_->wait();
    server_.reset();
}

CommandOptions VirtualDesktop::on_it(CommandOptions options) const {
    options.environment.push_back("DISPLAY=" + display_);
    return options;
}

// A missing tool gives an empty string, just like a tool that prints nothing.
std::string VirtualDesktop::run(const std::string& tool, const std::vector<std::string>& arguments) const {
    const auto path = installed_program(tool);
    if (!path) return {};
    return run_command(path->string(), folder_.path(), arguments, on_it()).out;
}

std::string missing_desktop_tools(const std::vector<std::string>& tools) {
    for (const std::string& tool : tools)
        if (!installed_program(tool)) return tool + " is not installed (scripts/deps.sh window installs it)";
    return {};
}

}  // namespace testing_support
