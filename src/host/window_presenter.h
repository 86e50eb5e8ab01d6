#pragma once
// The desktop window the picture is shown in: an SDL window with a streaming
// texture, drawn 4:3 and sharp, letterboxed in whatever shape the window has.
// A present never waits for the desktop's refresh, so the program keeps the
// VGA's timeline whatever rate the host's monitor runs at.
#include <SDL_video.h>

#include <cstdint>
#include <string>

#include "host/frame_image.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace host {

// True when a window can be opened: a desktop is named (DISPLAY or
// WAYLAND_DISPLAY) and SDL reaches it.
bool desktop_available();

// The title a program's window carries: "drowsmere" -> "Drowsmere",
// "toolkit-tour" -> "Drowsmere toolkit tour".
std::string window_title(const std::string& program_name);

struct WindowSettings {
    std::string title;
    int scale = 2;  // the starting size, in steps of 320x240
    bool fullscreen = false;
};

class WindowPresenter {
public:
    // Throws FrontEndError when the window cannot be opened.
    explicit WindowPresenter(const WindowSettings& settings);
    ~WindowPresenter();
    WindowPresenter(const WindowPresenter&) = delete;
    WindowPresenter& operator=(const WindowPresenter&) = delete;

    // Converts `image` to the window's colours, uploads it and presents it.
    void show(const IndexedImage& image);
    // Presents the last picture again (the window was exposed or resized).
    void redraw();
    void toggle_fullscreen();
    bool fullscreen() const { return fullscreen_; }

private:
    void release();
    SDL_Texture* texture_for(int width, int height);
    void upload(const IndexedImage& image);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    // One texture for each picture size (graphics 320x200, text 640x200), made
    // before the program starts so that a first present costs no more than any other.
    SDL_Texture* graphics_texture_ = nullptr;
    SDL_Texture* text_texture_ = nullptr;
    SDL_Texture* shown_ = nullptr;  // the one that holds the current picture
    bool fullscreen_ = false;
};

}  // namespace host
