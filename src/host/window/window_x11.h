#pragma once
// What the window needs to know of an X desktop that SDL does not tell.
//
// Noticing that the desktop has gone: the X server ended, or our connection
// or window was taken away from outside (xkill, xdotool windowkill or
// windowclose). Xlib's own answer to that is to print its error and end the
// process with status 1, which looks like the program's own end; here the
// front end gets to end the run the way a failed front end does.
#include <string>

struct SDL_Window;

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

}  // namespace host
