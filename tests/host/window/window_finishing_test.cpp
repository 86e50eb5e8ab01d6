// The window once the show has ended while its recording is still being
// written (the follower behind the show): it keeps its last picture and
// answers the desktop, a close or a key asks it to close once the recording
// is whole, and a stop still stops. The recording goes to standard output,
// a pipe the test reads only when it chooses, so that the follower is held
// up for as long as the test needs, whatever this machine's speed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>

#include "window_desktop.h"

namespace {

using namespace window_testing;

// The pipe's writing end, made the program's standard output as it starts.
int recording_pipe = -1;
void recording_to_pipe() { ::dup2(recording_pipe, STDOUT_FILENO); }

// Everything that comes out of `fd` until every writer has closed it.
std::string read_to_end(int fd) {
    std::string all;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) all.append(chunk, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR) return all;
    }
}

// Where the window's hints may lie while the recording is being written.
Area finishing_hint_corner(int width, int height) {
    Area corner = hint_corner(width, height);
    for (const bool closing : {false, true}) {
        const host::PixelRect box = host::hint_box(host::finishing_hint("the recording", 100, closing), width, height);
        const int right = std::max(corner.x + corner.width, box.x + box.width);
        const int bottom = std::max(corner.y + corner.height, box.y + box.height);
        corner.x = std::min(corner.x, box.x);
        corner.y = std::min(corner.y, box.y);
        corner.width = right - corner.x;
        corner.height = bottom - corner.y;
    }
    return corner;
}

class WindowWhileFinishing : public DesktopFixture {
protected:
    void TearDown() override { close_pipe(); }

    void close_pipe() {
        for (int* end : {&recording_pipe, &reader_}) {
            if (*end >= 0) ::close(*end);
            *end = -1;
        }
    }

    // The show with a key pressed at once, in a window, its GIF written to
    // a new pipe: by its credits the follower is stuck on the full pipe.
    bool start_show(std::optional<RunningCommand>& shown) {
        close_pipe();
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return false;
        reader_ = ends[0];
        recording_pipe = ends[1];
        testing_support::CommandOptions options = on_desktop();
        options.before_exec = recording_to_pipe;
        shown.emplace("drowsmere", folder_.path(),
                      std::vector<std::string>{"--window", "--scaling", "nearest", "--key-at", "0", "--record", "-",
                                               "--record-format", "gif"},
                      options);
        // The program's and its follower's are the only writers left.
        ::close(recording_pipe);
        recording_pipe = -1;
        return true;
    }

    // The window, once its title says the show has ended and the recording is still being written.
    std::optional<unsigned long> window_finishing(RunningCommand& shown) {
        const auto give_up = std::chrono::steady_clock::now() + patience;
        while (shown.running() && std::chrono::steady_clock::now() < give_up) {
            const auto windows = windows_named("Drowsmere");
            if (windows.size() == 1 && title_of(windows[0]).find(": ended, writing the recording: ") != std::string::npos)
                return windows[0];
            std::this_thread::sleep_for(10ms);
        }
        return std::nullopt;
    }

    // The same run's GIF on the virtual clock.
    std::string recorded_on_the_virtual_clock() const {
        RunningCommand recorded("drowsmere", folder_.path(), {"--key-at", "0", "--record", "reference.gif"}, on_desktop());
        if (recorded.wait().status != 1) return {};
        return slurp(folder_.path() / "reference.gif");
    }

    int reader_ = -1;
};

TEST_F(WindowWhileFinishing, TheWindowRedrawsAndACloseOrAKeyEndsItOnceTheRecordingIsWhole) {
    const auto credits = credits_as_exported();
    ASSERT_TRUE(credits);
    const std::string reference = recorded_on_the_virtual_clock();
    ASSERT_FALSE(reference.empty());
    const struct {
        const char* what;
        std::function<void(unsigned long)> ask;
    } cases[] = {
        {"a close request", [&](unsigned long window) { ASSERT_TRUE(ask_window_to_close(desktop_->display(), window)); }},
        {"Esc", [&](unsigned long window) { press(window, "Escape"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<RunningCommand> shown;
        ASSERT_TRUE(start_show(shown));
        const auto window = window_finishing(*shown);
        ASSERT_TRUE(window) << "the title never said the recording was being written: " << shown->err_so_far();

        // Resized, the window draws its last picture again in its new area.
        const std::string id = std::to_string(*window);
        desktop_->run("xdotool", {"windowmove", id, "0", "0", "windowsize", id, "1000", "500"});
        std::string difference = "no screenshot";
        const auto give_up = std::chrono::steady_clock::now() + patience;
        while (!difference.empty() && std::chrono::steady_clock::now() < give_up) {
            const auto screenshot = photograph(*window);
            if (!screenshot) continue;
            if (screenshot->width != 1000 || screenshot->height != 500) {
                difference = "the window is " + std::to_string(screenshot->width) + "x" + std::to_string(screenshot->height);
                continue;
            }
            difference = mismatches(*screenshot, *credits, {180, 10, 640, 480}, finishing_hint_corner(1000, 500));
        }
        EXPECT_EQ(difference, "") << "the credits redrawn at 1000x500 while the recording is written";

        c.ask(*window);
        const std::string title = wait_for_title(*shown, *window, [](const std::string& now) {
            return now.find("closes when done") != std::string::npos;
        });
        EXPECT_NE(title.find(": writing the recording: "), std::string::npos) << title;
        std::this_thread::sleep_for(300ms);
        EXPECT_TRUE(shown->running()) << "the window closed before the recording was whole";

        // Let through, the recording finishes and the program ends with no key more.
        const std::string recording = read_to_end(reader_);
        const auto outcome = shown->wait();
        EXPECT_EQ(outcome.status, 1) << outcome.err;
        EXPECT_FALSE(outcome.timed_out);
        EXPECT_TRUE(recording == reference) << "the recording is " << recording.size() << " bytes, the virtual clock's "
                                            << reference.size();
    }
}

TEST_F(WindowWhileFinishing, CtrlCWhileTheRecordingIsWrittenStopsItAsDuringTheShow) {
    std::optional<RunningCommand> shown;
    ASSERT_TRUE(start_show(shown));
    ASSERT_TRUE(window_finishing(*shown)) << shown->err_so_far();
    shown->signal(SIGINT);
    // Read meanwhile, so that nothing waits on the pipe.
    (void)read_to_end(reader_);
    const auto outcome = shown->wait();
    EXPECT_EQ(outcome.status, 128 + SIGINT);
    EXPECT_NE(outcome.err.find("stopped by SIGINT, so the recording to standard output was cut short"),
              std::string::npos)
        << outcome.err;
}

}  // namespace
