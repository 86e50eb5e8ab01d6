// The window asks SDL for the desktop's events only when the X connection
// shows a sign of some: each sign must be seen, and with none the window
// must not look, or every retrace costs a round of reads for nothing.
// First: X's headers, which SDL's system header brings in, define names
// (None) that gtest uses.
#include "window_desktop.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>

#include <cstdlib>
#include <functional>

#include "host/window/window_x11.h"

namespace {

using namespace window_testing;

class DesktopEventsOnX : public testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = testing_support::missing_desktop_tools({"Xvfb"}); !missing.empty())
            GTEST_SKIP() << missing;
        if (desktop_.display().empty()) GTEST_SKIP() << "Xvfb did not start";
        setenv("DISPLAY", desktop_.display().c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        // The window surface drawn plainly through X, as the window draws:
        // no GL driver is loaded for it.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("events", 0, 0, 64, 48, SDL_WINDOW_SHOWN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(window_, &info));
        connection_ = info.info.x11.display;
        window_id_ = info.info.x11.window;
        xlib_ = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(xlib_, nullptr);
        // SDL unloads the X libraries it loaded as its video ends; kept
        // loaded, what they hold for the process's life is still theirs by
        // name when the leak check looks at the end (unloaded, it is no one's).
        for (const char* library : {"libX11.so.6", "libXext.so.6", "libXcursor.so.1", "libXi.so.6", "libXrandr.so.2",
                                    "libXfixes.so.3", "libXss.so.1", "libXrender.so.1", "libXxf86vm.so.1"})
            dlopen(library, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        events_.emplace(window_);
    }

    void TearDown() override {
        events_.reset();
        if (window_) SDL_DestroyWindow(window_);
        if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (xlib_) dlclose(xlib_);
    }

    // Looks as the window does until a look leaves no sign behind: the
    // window's mapping brings events of its own for a while.
    bool settled() {
        const auto give_up = std::chrono::steady_clock::now() + patience;
        while (std::chrono::steady_clock::now() < give_up) {
            events_->looking();
            for (SDL_Event event; SDL_PollEvent(&event);) {
            }
            std::this_thread::sleep_for(50ms);
            if (!events_->may_be_waiting()) return true;
        }
        return false;
    }

    bool becomes_waiting() const {
        const auto give_up = std::chrono::steady_clock::now() + patience;
        while (std::chrono::steady_clock::now() < give_up) {
            if (events_->may_be_waiting()) return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }

    bool connection_readable() const {
        pollfd connection{ConnectionNumber(connection_), POLLIN, 0};
        return poll(&connection, 1, 0) > 0;
    }

    // What Xlib holds in its own queue once it has read the connection.
    int read_into_xlibs_queue() const {
        auto events_queued = reinterpret_cast<int (*)(Display*, int)>(dlsym(xlib_, "XEventsQueued"));
        return events_queued ? events_queued(connection_, QueuedAfterReading) : 0;
    }

    VirtualDesktop desktop_;
    SDL_Window* window_ = nullptr;
    Display* connection_ = nullptr;
    unsigned long window_id_ = 0;
    void* xlib_ = nullptr;
    std::optional<host::DesktopEvents> events_;
};

TEST_F(DesktopEventsOnX, WithNothingSentOrArrivedThereIsNothingToLookFor) {
    ASSERT_TRUE(settled()) << "the new window's own events never stopped coming";
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(events_->may_be_waiting());
}

TEST_F(DesktopEventsOnX, AnEventFromTheDesktopIsSeenWhileStillUnread) {
    ASSERT_TRUE(settled());
    ASSERT_TRUE(ask_window_to_close(desktop_.display(), window_id_));
    EXPECT_TRUE(becomes_waiting());
    EXPECT_TRUE(connection_readable());
}

TEST_F(DesktopEventsOnX, AnEventXlibHasReadAlreadyIsSeenThoughNothingIsLeftToRead) {
    ASSERT_TRUE(settled());
    ASSERT_TRUE(ask_window_to_close(desktop_.display(), window_id_));
    ASSERT_TRUE(becomes_waiting());
    ASSERT_GT(read_into_xlibs_queue(), 0);
    ASSERT_FALSE(connection_readable()) << "the event should be in Xlib's queue, not on the connection";
    EXPECT_TRUE(events_->may_be_waiting());
}

TEST_F(DesktopEventsOnX, ARequestSentSinceTheLookMayHaveBroughtEventsAlong) {
    // Each a request of the kinds the window sends: drawing, its title, a round trip.
    const std::vector<std::pair<std::string, std::function<void()>>> requests = {
        {"title", [this] { SDL_SetWindowTitle(window_, "another title"); }},
        {"drawing", [this] {
             SDL_GetWindowSurface(window_);
             SDL_UpdateWindowSurface(window_);
         }},
        {"round trip", [this] { host::check_window_still_there(window_); }},
    };
    // Only the round trip needs the handler in place to ask the server anything.
    host::watch_for_lost_desktop([](const std::string&) { std::abort(); });
    for (const auto& [what, send] : requests) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(settled());
        send();
        EXPECT_TRUE(events_->may_be_waiting());
    }
}

}  // namespace
