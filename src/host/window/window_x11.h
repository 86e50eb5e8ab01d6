#pragma once
// What the window needs to know of an X desktop that SDL does not tell.
//
// Noticing that the desktop has gone: the X server ended, or our connection
// or window was taken away from outside (xkill, xdotool windowkill or
// windowclose). Xlib's own answer to that is to print its error and end the
// process with status 1, which looks like the program's own end; here the
// front end gets to end the run the way a failed front end does.
#include <chrono>
#include <string>

struct SDL_Window;
struct _XDisplay;

namespace host {

// Called at most once, from inside the desktop library, with one line saying
// what was lost. It must end the process: Xlib cannot go on after a lost
// connection, and nothing may unwind through its frames.
using LostDesktopHandler = void (*)(const std::string& what);

// Installs the handler when SDL draws on an X server; elsewhere does nothing.
void watch_for_lost_desktop(LostDesktopHandler handler);

// Asks the X server about the window, so that a desktop or window that has
// gone away is noticed (through the handler above) even while nothing is
// drawn: a paused show, the last screen kept. Does nothing elsewhere.
void check_window_still_there(SDL_Window* window);

// Whether a window manager runs on the window's X desktop (true where the
// desktop is not X). Without one, nobody answers a request for full screen,
// and SDL waits for the answer each time.
bool window_manager_present(SDL_Window* window);

// Whether SDL could find anything in looking for the desktop's events. Each
// look costs SDL a few reads on the X connection, and most retraces have
// nothing for it; the cheap signs of something are a byte readable on the
// connection (an event, an error, or the server gone), an event Xlib has
// queued already, or a request sent since the last look (Xlib may have
// read events while it waited to send it or for its reply). Where SDL draws
// on anything but X, there can always be something.
class DesktopEvents {
public:
    explicit DesktopEvents(SDL_Window* window);

    // False only when SDL's look would certainly find nothing from X. The
    // connection itself is read only if `read_connection`: a sleep in
    // sleep_until watches it anyway.
    bool may_be_waiting(bool read_connection = true) const;
    // Sleeps until `deadline`, until something can be read on the connection
    // (true: a look would find it), or until a signal. One system call for
    // both the sleep and the watch; to the deadline where the connection
    // cannot be watched.
    bool sleep_until(std::chrono::steady_clock::time_point deadline) const;
    // Just before SDL looks: what it finds from here on counts as seen.
    void looking();

private:
    using EventsQueued = int (*)(_XDisplay*, int);
    using NextRequest = unsigned long (*)(_XDisplay*);

    _XDisplay* display_ = nullptr;  // null where the signs above cannot be read
    int connection_ = -1;
    EventsQueued events_queued_ = nullptr;
    NextRequest next_request_ = nullptr;
    unsigned long request_at_look_ = 0;
};

}  // namespace host
