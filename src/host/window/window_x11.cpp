#include "host/window/window_x11.h"

#include <SDL_syswm.h>
#include <SDL_video.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <cstring>

#include "pc/clock.h"

namespace host {
namespace {

LostDesktopHandler handler = nullptr;

bool drawing_on_x() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "x11") == 0;
}

// SDL has loaded Xlib already; this finds the same copy without loading another.
void* xlib() {
    static void* handle = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    return handle;
}

template <typename Function>
Function xlib_function(const char* name) {
    return xlib() ? reinterpret_cast<Function>(dlsym(xlib(), name)) : nullptr;
}

// No return from here is safe for Xlib after a lost connection.
extern "C" int on_io_error(Display*) {
    if (handler) handler("lost the connection to the desktop");
    return 0;
}

// Our window, or what we draw into, was destroyed from outside: the only
// errors drawing can meet once the window is up. Anything else is not ours
// to judge, and is passed over as SDL would.
extern "C" int on_error(Display*, XErrorEvent* error) {
    if ((error->error_code == BadWindow || error->error_code == BadDrawable) && handler)
        handler("the window was destroyed from outside");
    return 0;
}

}  // namespace

void watch_for_lost_desktop(LostDesktopHandler lost) {
    if (!drawing_on_x()) return;
    using IoHandler = int (*)(Display*);
    using ErrorHandler = int (*)(Display*, XErrorEvent*);
    auto set_io = xlib_function<IoHandler (*)(IoHandler)>("XSetIOErrorHandler");
    auto set_error = xlib_function<ErrorHandler (*)(ErrorHandler)>("XSetErrorHandler");
    handler = lost;
    if (set_io) set_io(on_io_error);
    if (set_error) set_error(on_error);
}

void check_window_still_there(SDL_Window* window) {
    if (!drawing_on_x() || !handler) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    auto get_attributes = xlib_function<Status (*)(Display*, Window, XWindowAttributes*)>("XGetWindowAttributes");
    XWindowAttributes attributes;
    // A round trip: a dead connection or a destroyed window reaches the handlers.
    if (get_attributes) get_attributes(info.info.x11.display, info.info.x11.window, &attributes);
}

bool window_manager_present(SDL_Window* window) {
    if (!drawing_on_x()) return true;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    auto intern_atom = xlib_function<Atom (*)(Display*, const char*, Bool)>("XInternAtom");
    auto get_property = xlib_function<int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                                              unsigned long*, unsigned long*, unsigned char**)>("XGetWindowProperty");
    auto free_data = xlib_function<int (*)(void*)>("XFree");
    if (!intern_atom || !get_property || !free_data) return true;
    Display* display = info.info.x11.display;
    // A compliant window manager names its own check window on the root window.
    const Atom check = intern_atom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    const Window root = RootWindow(display, DefaultScreen(display));
    const bool found = get_property(display, root, check, 0, 1, False, XA_WINDOW, &type, &format, &items, &left, &data) ==
                           Success &&
                       type == XA_WINDOW && items == 1;
    if (data) free_data(data);
    return found;
}

DesktopEvents::DesktopEvents(SDL_Window* window) {
    if (!drawing_on_x() || !window) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    events_queued_ = xlib_function<EventsQueued>("XEventsQueued");
    next_request_ = xlib_function<NextRequest>("XNextRequest");
    if (!events_queued_ || !next_request_) return;
    display_ = info.info.x11.display;
    connection_ = ConnectionNumber(display_);
}

bool DesktopEvents::may_be_waiting(bool read_connection) const {
    if (!display_) return true;
    if (next_request_(display_) != request_at_look_) return true;
    if (events_queued_(display_, QueuedAlready) > 0) return true;
    if (!read_connection) return false;
    pollfd connection{connection_, POLLIN, 0};
    // Readable, hung up or failed alike: SDL's look meets it and, for a
    // connection gone, the lost-desktop handler ends the run.
    const int ready = poll(&connection, 1, 0);
    return ready != 0;
}

bool DesktopEvents::sleep_until(std::chrono::steady_clock::time_point deadline) const {
    if (!display_) {
        pc::sleep_until_or_signal(deadline);
        return false;
    }
    const auto left = std::max(deadline - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration::zero());
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    const timespec timeout{static_cast<time_t>(seconds.count()),
                           static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds).count())};
    pollfd connection{connection_, POLLIN, 0};
    // Readable, hung up or failed alike wake it, as in may_be_waiting; a
    // signal (-1) ends it for the machine to look at.
    return ppoll(&connection, 1, &timeout, nullptr) > 0;
}

void DesktopEvents::looking() {
    if (display_) request_at_look_ = next_request_(display_);
}

}  // namespace host
