#include "host/window_presenter.h"

#include <SDL.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "host/front_end_error.h"
#include "host/window_geometry.h"

namespace host {
namespace {

bool named(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// Once up, the video subsystem stays up for the process: the check and the
// window share one connection to the desktop, which keeps start-up short.
bool video_ready() {
    static const bool ready = [] {
        // Ctrl+C belongs to the process entry, which ends the program with its own status.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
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

WindowPresenter::WindowPresenter(const WindowSettings& settings) : fullscreen_(settings.fullscreen) {
    if (!desktop_named()) throw FrontEndError("cannot open a window: neither DISPLAY nor WAYLAND_DISPLAY names a desktop");
    if (!video_ready()) throw FrontEndError(sdl_failure("cannot open a window"));
    if (drawing_nowhere()) throw FrontEndError("cannot open a window: SDL found no desktop");
    // The guest paces itself by the retrace; waiting for the host's refresh
    // as well would slow it down or make it stutter.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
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
    if (renderer_) {
        graphics_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, 320, 200);
        text_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, 640, 200);
    }
    if (!graphics_texture_ || !text_texture_) {
        const std::string error = sdl_failure("cannot draw in the window");
        release();
        throw FrontEndError(error);
    }
    for (SDL_Texture* texture : {graphics_texture_, text_texture_}) SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    SDL_ShowCursor(fullscreen_ ? SDL_DISABLE : SDL_ENABLE);
    // A black screen until the first retrace, drawn the way every picture is.
    upload(IndexedImage{320, 200, std::vector<std::uint8_t>(320 * 200, 0), {}});
    redraw();
}

WindowPresenter::~WindowPresenter() { release(); }

void WindowPresenter::release() {
    if (graphics_texture_) SDL_DestroyTexture(graphics_texture_);
    if (text_texture_) SDL_DestroyTexture(text_texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    graphics_texture_ = text_texture_ = shown_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
}

SDL_Texture* WindowPresenter::texture_for(int width, int height) {
    if (width == 320 && height == 200) return graphics_texture_;
    if (width == 640 && height == 200) return text_texture_;
    throw FrontEndError("the window cannot show a " + std::to_string(width) + "x" + std::to_string(height) + " picture");
}

void WindowPresenter::upload(const IndexedImage& image) {
    SDL_Texture* texture = texture_for(image.width, image.height);
    std::uint32_t colours[256];
    for (int i = 0; i < 256; ++i) {
        const Rgb8 c = image.palette[i];
        colours[i] = (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) throw FrontEndError(sdl_failure("cannot draw in the window"));
    for (int y = 0; y < image.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch);
        const std::uint8_t* source = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
        for (int x = 0; x < image.width; ++x) row[x] = colours[source[x]];
    }
    SDL_UnlockTexture(texture);
    shown_ = texture;
}

void WindowPresenter::show(const IndexedImage& image) {
    upload(image);
    redraw();
}

void WindowPresenter::redraw() {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const PixelRect area = letterbox(width, height);
    // Bars only where the picture leaves some: a window of the picture's own
    // shape is drawn over in full.
    if (!shown_ || area != PixelRect{0, 0, width, height}) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    if (shown_) {
        const SDL_Rect target{area.x, area.y, area.width, area.height};
        SDL_RenderCopy(renderer_, shown_, nullptr, &target);
    }
    SDL_RenderPresent(renderer_);
}

void WindowPresenter::toggle_fullscreen() {
    const bool want = !fullscreen_;
    if (SDL_SetWindowFullscreen(window_, want ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return;
    fullscreen_ = want;
    SDL_ShowCursor(fullscreen_ ? SDL_DISABLE : SDL_ENABLE);
    redraw();
}

}  // namespace host
