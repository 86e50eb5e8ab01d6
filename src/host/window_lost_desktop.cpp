#include "host/window_lost_desktop.h"

#include <SDL_video.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstring>

namespace host {
namespace {

LostDesktopHandler handler = nullptr;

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
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    // SDL has loaded Xlib already; this finds the same copy without loading another.
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!xlib) return;
    using IoHandler = int (*)(Display*);
    using ErrorHandler = int (*)(Display*, XErrorEvent*);
    auto set_io = reinterpret_cast<IoHandler (*)(IoHandler)>(dlsym(xlib, "XSetIOErrorHandler"));
    auto set_error = reinterpret_cast<ErrorHandler (*)(ErrorHandler)>(dlsym(xlib, "XSetErrorHandler"));
    handler = lost;
    if (set_io) set_io(on_io_error);
    if (set_error) set_error(on_error);
    // The handle stays open: the handlers live in the library's state.
}

}  // namespace host
