#pragma once
// The desktop window the picture is shown in, drawn 4:3 and sharp,
// letterboxed in whatever shape the window has. Without a GPU, the picture
// is scaled straight into the window's own pixels; otherwise it goes through
// an SDL renderer and a streaming texture.
// A present never waits for the desktop's refresh, so the program keeps the
// VGA's timeline whatever rate the host's monitor runs at.
#include <SDL_rect.h>
#include <SDL_video.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/window/window.h"
#include "host/window/window_geometry.h"
#include "host/window/window_hint.h"
#include "host/window/window_nearest_scaler.h"
#include "host/window/window_sharp_scaler.h"
#include "monitor/frame_image.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace host {

// True when a window can be opened: a desktop is named (DISPLAY or
// WAYLAND_DISPLAY) and SDL reaches it.
bool desktop_available();

// What to tell a user whose named desktop does not answer: which one, and
// what to do instead.
std::string unreachable_desktop();

// The title a program's window carries: "drowsmere" -> "Drowsmere",
// "toolkit-tour" -> "Drowsmere toolkit tour".
std::string window_title(const std::string& program_name);

class WindowPresenter {
public:
    // Throws FrontEndError when the window cannot be opened. `title` is the
    // one it starts with; the settings' own is the program's.
    WindowPresenter(const WindowSettings& settings, const std::string& title);
    ~WindowPresenter();
    WindowPresenter(const WindowPresenter&) = delete;
    WindowPresenter& operator=(const WindowPresenter&) = delete;

    // Converts `image` to the window's colours, uploads it and presents it.
    void show(const IndexedImage& image);
    // Presents the last picture again (the window was exposed or resized).
    void redraw();
    void toggle_fullscreen();
    bool fullscreen() const { return fullscreen_; }
    void set_title(const std::string& title);
    // Lays `text` over a corner of the window, to fade after a few seconds.
    void show_hint(std::string text);
    // Draws the hint's next step of fading, if it has reached one: nothing
    // at all while it is held, or once it is gone.
    void update_hint();
    // Notices a desktop or window gone away while nothing is drawn.
    void check_still_there() const;
    // The window's id on the desktop, for telling its events from others'.
    Uint32 id() const;

private:
    struct Texture {
        int width = 0, height = 0;
        SDL_Texture* texture = nullptr;
    };
    void release();
    SDL_Texture* texture_for(int width, int height);
    // Converts and uploads the picture: as it is for the renderer to scale
    // (nearest, square), or already scaled to the area (sharp).
    void upload();
    // Scaling into the window's own pixels, with no renderer: the picture
    // scaled into its area, and the black bars around it if asked.
    SDL_Surface* window_pixels() const;
    void draw_direct(SDL_Surface* surface, bool with_bars, SharpScaler::Band band);
    PixelRect picture_area(int width, int height) const;
    // The scaler at hand is the one for `picture` on the area shown, so
    // that it can tell which of the area's lines a change redraws.
    bool scaler_fits(const IndexedImage& picture) const;
    // The hint as a window of `width` x `height` shows it, and where.
    const HintPicture& hint_picture(int width, int height, PixelRect& box);
    void draw_hint_direct(SDL_Surface* surface);
    void draw_hint_rendered(int width, int height);
    PixelRect current_area() const;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;  // none when drawing directly
    // The window's own pixels, which are already where the desktop takes the
    // picture from: a renderer's texture of the area would be the picture
    // once more, copied whole on every present.
    bool direct_ = false;
    SDL_Surface* drawn_in_ = nullptr;  // the window's pixels the picture was drawn in
    IndexedImage previous_;            // drawing directly: the picture shown before
    WindowScaling scaling_;
    // Textures by size, the ones of the starting size made before the program
    // starts so that a first present costs no more than any other.
    std::vector<Texture> textures_;
    IndexedImage picture_;               // what the window shows
    SDL_Texture* shown_ = nullptr;       // the texture that holds it
    PixelRect shown_area_{};             // sharp: the area it was scaled to
    std::optional<SharpScaler> sharp_;
    std::optional<NearestScaler> nearest_;  // nearest and square: drawing directly
    WindowHint hint_;
    int hint_level_ = 0;        // how strongly the window shows it now
    HintPicture hint_picture_;  // drawn for this text and zoom
    std::string hint_picture_text_;
    int hint_picture_zoom_ = 0;
    SDL_Texture* hint_texture_ = nullptr;  // the renderer's copy of hint_picture_
    bool fullscreen_ = false;
    SDL_Rect windowed_{};  // where the window was before it covered the screen by itself
};

}  // namespace host
