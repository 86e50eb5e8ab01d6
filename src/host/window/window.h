#pragma once
// What the window front end is asked to be: its settings, all in one place,
// filled in from the command line by the program's options.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace host {

// How the window scales the picture to its 4:3 area: whole factors with the
// nearest pixel, then linear filtering to the area (sharp); the nearest pixel
// straight to the area; or square pixels at the largest whole factor.
enum class WindowScaling { sharp, nearest, square };

// Called, from inside the desktop library, with one line saying what was
// lost when the desktop goes away. Xlib cannot go on after that and nothing
// may unwind through its frames, so it does not return: whoever runs the
// window ends the run there, as a stop would end it.
using LostDesktop = std::function<void(const std::string& what)>;

struct WindowSettings {
    std::string program_name;  // names the window and its screenshots
    std::string title;         // the window's; empty: made from program_name
    // The starting size, in steps of 320x240; 0: the largest that fits the
    // desktop comfortably.
    int scale = 0;
    bool fullscreen = false;
    WindowScaling scaling = WindowScaling::sharp;
    std::optional<std::filesystem::path> pacing_log;
    LostDesktop lost_desktop;
};

}  // namespace host
