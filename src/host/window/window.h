#pragma once
// What the window front end is asked to be: its settings, all in one place,
// filled in from the command line by the program's options.
#include <filesystem>
#include <optional>
#include <string>

namespace host {

// How the window scales the picture to its 4:3 area: whole factors with the
// nearest pixel, then linear filtering to the area (sharp); the nearest pixel
// straight to the area; or square pixels at the largest whole factor.
enum class WindowScaling { sharp, nearest, square };

struct WindowSettings {
    std::string program_name;  // names the window and its screenshots
    std::string title;         // the window's; empty: made from program_name
    int scale = 2;             // the starting size, in steps of 320x240
    bool fullscreen = false;
    WindowScaling scaling = WindowScaling::sharp;
    std::optional<std::filesystem::path> pacing_log;
};

}  // namespace host
