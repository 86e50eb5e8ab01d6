#include "host/window_presenter.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "host/front_end_error.h"
#include "host/window_geometry.h"
#include "host/window_x11.h"

namespace host {
namespace {

bool named(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// Once up, the video subsystem stays up for the process: the check and the
// window share one connection to the desktop, which keeps start-up short.
// A Wayland desktop is reached through a socket in XDG_RUNTIME_DIR (or one
// named by a full path). Without it the Wayland library can only fail, and
// says so on standard error in a line of its own; SDL is then kept to X.
bool wayland_reachable() {
    const char* socket = std::getenv("WAYLAND_DISPLAY");
    if (!socket || !*socket) return false;
    if (socket[0] == '/') return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    return runtime && runtime[0] == '/' && std::filesystem::is_directory(runtime, error);
}

bool video_ready() {
    static const bool ready = [] {
        // Ctrl+C belongs to the process entry, which ends the program with its own status.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // At normal priority: SDL_VIDEODRIVER in the environment still wins.
        if (!wayland_reachable()) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }();
    return ready;
}

std::string sdl_failure(const std::string& what) { return what + ": " + SDL_GetError(); }

// SDL falls back to drawing nowhere when it finds no desktop; that is a
// window only for someone who asked for it by name.
bool drawing_nowhere() {
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool nowhere = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    return nowhere && !named("SDL_VIDEODRIVER");
}

// Without a GPU, OpenGL is a software rasteriser that takes longer to start
// than a whole frame of the show and more to present a picture than SDL's
// own software renderer; with one, the GPU scales the picture for nothing.
bool gpu_present() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ignored))
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
}

// SDL_VIDEODRIVER names a way to draw directly (a console, or nowhere for a benchmark).
bool desktop_named() { return named("DISPLAY") || named("WAYLAND_DISPLAY") || named("SDL_VIDEODRIVER"); }

}  // namespace

bool desktop_available() { return desktop_named() && video_ready() && !drawing_nowhere(); }

std::string window_title(const std::string& program_name) {
    std::string words = program_name;
    for (char& c : words)
        if (c == '-' || c == '_') c = ' ';
    if (words.rfind("drowsmere", 0) != 0) words = "drowsmere " + words;
    if (!words.empty()) words[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(words[0])));
    return words;
}

WindowPresenter::WindowPresenter(const WindowSettings& settings)
    : scaling_(settings.scaling), fullscreen_(settings.fullscreen) {
    if (!desktop_named()) throw FrontEndError("cannot open a window: neither DISPLAY nor WAYLAND_DISPLAY names a desktop");
    if (!video_ready()) throw FrontEndError(sdl_failure("cannot open a window"));
    if (drawing_nowhere()) throw FrontEndError("cannot open a window: SDL found no desktop");
    // The guest paces itself by the retrace; waiting for the host's refresh
    // as well would slow it down or make it stutter.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    if (!gpu_present()) {
        // Set at normal priority: SDL_RENDER_DRIVER in the environment still wins.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    const PixelRect size = picture_size_at_scale(settings.scale);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                               size.height, flags);
    if (!window_) throw FrontEndError(sdl_failure("cannot open a window"));
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) {
        const std::string error = sdl_failure("cannot draw in the window");
        release();
        throw FrontEndError(error);
    }
    SDL_ShowCursor(fullscreen_ ? SDL_DISABLE : SDL_ENABLE);
    try {
        // Sharp: one texture of the area's size; otherwise one per picture size.
        if (scaling_ == WindowScaling::sharp) {
            const PixelRect area = current_area();
            texture_for(area.width, area.height);
        } else {
            texture_for(320, 200);
            texture_for(frame_text_width, frame_text_height);
        }
        // A black screen until the first retrace, drawn the way every picture is.
        picture_ = IndexedImage{320, 200, std::vector<std::uint8_t>(320 * 200, 0), {}};
        upload();
    } catch (const FrontEndError&) {
        release();
        throw;
    }
    redraw();
}

WindowPresenter::~WindowPresenter() { release(); }

void WindowPresenter::release() {
    for (const Texture& t : textures_) SDL_DestroyTexture(t.texture);
    textures_.clear();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    shown_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
}

void WindowPresenter::set_title(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

void WindowPresenter::check_still_there() const { check_window_still_there(window_); }

Uint32 WindowPresenter::id() const { return SDL_GetWindowID(window_); }

SDL_Texture* WindowPresenter::texture_for(int width, int height) {
    for (const Texture& t : textures_)
        if (t.width == width && t.height == height) return t.texture;
    // A few sizes at most live at once (the picture sizes, or the area's
    // latest sizes); older ones go.
    while (textures_.size() >= 3) {
        if (textures_.front().texture == shown_) shown_ = nullptr;
        SDL_DestroyTexture(textures_.front().texture);
        textures_.erase(textures_.begin());
    }
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!texture) throw FrontEndError(sdl_failure("cannot draw in the window"));
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    textures_.push_back({width, height, texture});
    return texture;
}

PixelRect WindowPresenter::picture_area(int width, int height) const {
    switch (scaling_) {
        case WindowScaling::sharp: return fit_4_3(width, height);
        case WindowScaling::nearest: return letterbox(width, height);
        case WindowScaling::square: return square_pixels(width, height, picture_.width, picture_.height);
    }
    return {};
}

PixelRect WindowPresenter::current_area() const {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    return picture_area(width, height);
}

void WindowPresenter::upload() {
    void* pixels = nullptr;
    int pitch = 0;
    if (scaling_ == WindowScaling::sharp) {
        const PixelRect area = current_area();
        if (area.width <= 0 || area.height <= 0) return;
        SDL_Texture* texture = texture_for(area.width, area.height);
        if (!sharp_ || !sharp_->fits(picture_.width, picture_.height, area.width, area.height))
            sharp_.emplace(picture_.width, picture_.height, area.width, area.height);
        if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) throw FrontEndError(sdl_failure("cannot draw in the window"));
        sharp_->scale(picture_, static_cast<std::uint8_t*>(pixels), pitch);
        SDL_UnlockTexture(texture);
        shown_ = texture;
        shown_area_ = area;
        return;
    }
    SDL_Texture* texture = texture_for(picture_.width, picture_.height);
    std::uint32_t colours[256];
    for (std::size_t i = 0; i < 256; ++i) {
        const Rgb8 c = picture_.palette[i];
        colours[i] = (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue;
    }
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) throw FrontEndError(sdl_failure("cannot draw in the window"));
    for (int y = 0; y < picture_.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch);
        const std::uint8_t* source = picture_.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture_.width);
        for (int x = 0; x < picture_.width; ++x) row[x] = colours[source[x]];
    }
    SDL_UnlockTexture(texture);
    shown_ = texture;
}

void WindowPresenter::show(const IndexedImage& image) {
    picture_ = image;
    upload();
    redraw();
}

void WindowPresenter::redraw() {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const PixelRect area = picture_area(width, height);
    // Sharp: a new window size needs the picture scaled to its new area.
    if (scaling_ == WindowScaling::sharp && area != shown_area_ && !picture_.pixels.empty()) upload();
    // Bars only where the picture leaves some: a window of the picture's own
    // shape is drawn over in full.
    if (!shown_ || area != PixelRect{0, 0, width, height}) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    if (shown_ && area.width > 0 && area.height > 0) {
        const SDL_Rect target{area.x, area.y, area.width, area.height};
        SDL_RenderCopy(renderer_, shown_, nullptr, &target);
    }
    SDL_RenderPresent(renderer_);
}

void WindowPresenter::toggle_fullscreen() {
    const bool want = !fullscreen_;
    if (window_manager_present(window_)) {
        if (SDL_SetWindowFullscreen(window_, want ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return;
    } else {
        // With no window manager to ask, and none to wait for (SDL would wait
        // for its answer on every switch, holding up the show): the window
        // itself covers the screen, and goes back where it was.
        if (want) {
            SDL_Rect screen{};
            if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &screen) != 0) return;
            SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
            SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
            SDL_SetWindowPosition(window_, screen.x, screen.y);
            SDL_SetWindowSize(window_, screen.w, screen.h);
        } else {
            SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
            SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        }
    }
    fullscreen_ = want;
    SDL_ShowCursor(fullscreen_ ? SDL_DISABLE : SDL_ENABLE);
    redraw();
}

}  // namespace host
