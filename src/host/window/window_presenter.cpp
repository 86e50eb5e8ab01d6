#include "host/window/window_presenter.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <utility>
#include <system_error>

#include "host/base/front_end_error.h"
#include "host/window/window_geometry.h"
#include "host/window/window_x11.h"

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

// No renderer named, or SDL's software one: what drawing into the window's
// own pixels stands in for.
bool software_renderer_wanted() {
    const char* driver = std::getenv("SDL_RENDER_DRIVER");
    return !driver || !*driver || SDL_strcasecmp(driver, "software") == 0;
}

// SDL_VIDEODRIVER names a way to draw directly (a console, or nowhere for a benchmark).
bool desktop_named() { return named("DISPLAY") || named("WAYLAND_DISPLAY") || named("SDL_VIDEODRIVER"); }

// The first and the last line at which two pictures of one size (each
// width x height bytes) differ; none when they are the same.
std::optional<std::pair<int, int>> changed_lines(const IndexedImage& before, const IndexedImage& after) {
    const auto width = static_cast<std::size_t>(after.width);
    auto differs = [&](int line) {
        const std::size_t at = static_cast<std::size_t>(line) * width;
        return std::memcmp(before.pixels.data() + at, after.pixels.data() + at, width) != 0;
    };
    int first = 0, last = after.height - 1;
    while (first <= last && !differs(first)) ++first;
    if (first > last) return std::nullopt;
    while (!differs(last)) --last;
    return std::pair{first, last};
}

// The scaler for `picture` on `area`, made anew when the sizes changed.
template <class Scaler>
Scaler& fitted(std::optional<Scaler>& scaler, const IndexedImage& picture, const PixelRect& area) {
    if (!scaler || !scaler->fits(picture.width, picture.height, area.width, area.height))
        scaler.emplace(picture.width, picture.height, area.width, area.height);
    return *scaler;
}

// The screen the window opens on is the first one: SDL centres it there.
int opening_scale() {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return comfortable_scale(0, 0);
    return comfortable_scale(usable.w, usable.h);
}

}  // namespace

std::string unreachable_desktop() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* x = std::getenv("DISPLAY");
    std::string where;
    if (wayland_reachable()) where = std::string("WAYLAND_DISPLAY=") + wayland + " (no Wayland compositor answers there)";
    else if (x && *x) where = std::string("DISPLAY=") + x + " (no X server answers there)";
    else if (wayland && *wayland)
        where = std::string("WAYLAND_DISPLAY=") + wayland + " (its socket is looked for in XDG_RUNTIME_DIR, which is not set)";
    else where = "named by SDL_VIDEODRIVER (" + std::string(SDL_GetError()) + ")";
    return "cannot open the desktop " + where + ": use --terminal to play in this terminal, or --record FILE";
}

bool desktop_available() { return desktop_named() && video_ready() && !drawing_nowhere(); }

std::string window_title(const std::string& program_name) {
    std::string words = program_name;
    for (char& c : words)
        if (c == '-' || c == '_') c = ' ';
    if (words.rfind("drowsmere", 0) != 0) words = "drowsmere " + words;
    if (!words.empty()) words[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(words[0])));
    return words;
}

WindowPresenter::WindowPresenter(const WindowSettings& settings, const std::string& title)
    : scaling_(settings.scaling), fullscreen_(settings.fullscreen) {
    if (!desktop_named()) throw FrontEndError("cannot open a window: neither DISPLAY nor WAYLAND_DISPLAY names a desktop");
    if (!video_ready()) throw FrontEndError(unreachable_desktop());
    if (drawing_nowhere()) throw FrontEndError("cannot open a window: SDL found no desktop");
    // The guest paces itself by the retrace; waiting for the host's refresh
    // as well would slow it down or make it stutter.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    const bool gpu = gpu_present();
    if (!gpu) {
        // Set at normal priority: SDL_RENDER_DRIVER in the environment still wins.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    const PixelRect size = picture_size_at_scale(settings.scale > 0 ? settings.scale : opening_scale());
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                               size.height, flags);
    if (!window_) throw FrontEndError(sdl_failure("cannot open a window"));
    SDL_ShowCursor(fullscreen_ ? SDL_DISABLE : SDL_ENABLE);
    // A black screen until the first retrace, drawn the way every picture is.
    picture_ = IndexedImage{320, 200, std::vector<std::uint8_t>(320 * 200, 0), {}};
    if (!gpu && software_renderer_wanted()) {
        // Only pixels the desktop takes as they are (no alpha to mind).
        const SDL_Surface* surface = SDL_GetWindowSurface(window_);
        direct_ = surface && surface->format->format == SDL_PIXELFORMAT_XRGB8888;
    }
    if (direct_) {
        try {
            redraw();
        } catch (const FrontEndError&) {
            release();
            throw;
        }
        return;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) {
        const std::string error = sdl_failure("cannot draw in the window");
        release();
        throw FrontEndError(error);
    }
    try {
        // Sharp: one texture of the area's size; otherwise one per picture size.
        if (scaling_ == WindowScaling::sharp) {
            const PixelRect area = current_area();
            texture_for(area.width, area.height);
        } else {
            texture_for(320, 200);
            texture_for(frame_text_width, frame_text_height);
        }
        upload();
    } catch (const FrontEndError&) {
        release();
        throw;
    }
    redraw();
}

WindowPresenter::~WindowPresenter() { release(); }

void WindowPresenter::release() {
    if (hint_texture_) SDL_DestroyTexture(hint_texture_);
    hint_texture_ = nullptr;
    for (const Texture& t : textures_) SDL_DestroyTexture(t.texture);
    textures_.clear();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    shown_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
}

void WindowPresenter::set_title(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

void WindowPresenter::show_hint(std::string text) {
    const auto now = WindowHint::Clock::now();
    hint_.show(std::move(text), now);
    hint_level_ = hint_.level(now);
    redraw();
}

void WindowPresenter::update_hint() {
    const int level = hint_.level(WindowHint::Clock::now());
    if (level == hint_level_) return;
    hint_level_ = level;
    redraw();
}

const HintPicture& WindowPresenter::hint_picture(int width, int height, PixelRect& box) {
    box = hint_box(hint_.text(), width, height);
    const int zoom = hint_zoom(hint_.text(), width, height);
    if (zoom != hint_picture_zoom_ || hint_.text() != hint_picture_text_) {
        hint_picture_ = draw_hint_text(hint_.text(), zoom);
        hint_picture_zoom_ = zoom;
        hint_picture_text_ = hint_.text();
        if (hint_texture_) SDL_DestroyTexture(hint_texture_);
        hint_texture_ = nullptr;
    }
    return hint_picture_;
}

void WindowPresenter::draw_hint_direct(SDL_Surface* surface) {
    if (hint_level_ == 0) return;
    PixelRect box;
    const HintPicture& hint = hint_picture(surface->w, surface->h, box);
    if (box.width <= 0 || box.height <= 0) return;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) throw FrontEndError(sdl_failure("cannot draw in the window"));
    auto* first = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(box.y) * surface->pitch +
                  static_cast<std::ptrdiff_t>(box.x) * 4;
    blend_hint(hint, WindowHint::opacity(hint_level_), box, first, surface->pitch);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}

void WindowPresenter::draw_hint_rendered(int width, int height) {
    if (hint_level_ == 0) return;
    PixelRect box;
    const HintPicture& hint = hint_picture(width, height, box);
    if (box.width <= 0 || box.height <= 0) return;
    if (!hint_texture_) {
        hint_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, hint.width, hint.height);
        // A hint that cannot be drawn leaves the picture as it is.
        if (!hint_texture_) return;
        SDL_SetTextureBlendMode(hint_texture_, SDL_BLENDMODE_BLEND);
        SDL_UpdateTexture(hint_texture_, nullptr, hint.pixels.data(), hint.width * 4);
    }
    SDL_SetTextureAlphaMod(hint_texture_, WindowHint::opacity(hint_level_));
    const SDL_Rect source{0, 0, box.width, box.height};
    const SDL_Rect target{box.x, box.y, box.width, box.height};
    SDL_RenderCopy(renderer_, hint_texture_, &source, &target);
}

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

bool WindowPresenter::scaler_fits(const IndexedImage& picture) const {
    auto fits = [&](const auto& scaler) {
        return scaler && scaler->fits(picture.width, picture.height, shown_area_.width, shown_area_.height);
    };
    return scaling_ == WindowScaling::sharp ? fits(sharp_) : fits(nearest_);
}

PixelRect WindowPresenter::current_area() const {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    return picture_area(width, height);
}

SDL_Surface* WindowPresenter::window_pixels() const {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) throw FrontEndError(sdl_failure("cannot draw in the window"));
    return surface;
}

void WindowPresenter::draw_direct(SDL_Surface* surface, bool with_bars, SharpScaler::Band band) {
    const PixelRect area = picture_area(surface->w, surface->h);
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) throw FrontEndError(sdl_failure("cannot draw in the window"));
    if (with_bars) {
        // Black around the area: above, below, left and right of it.
        const SDL_Rect bars[] = {{0, 0, surface->w, area.y},
                                 {0, area.y + area.height, surface->w, surface->h - area.y - area.height},
                                 {0, area.y, area.x, area.height},
                                 {area.x + area.width, area.y, surface->w - area.x - area.width, area.height}};
        for (const SDL_Rect& bar : bars)
            if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface, &bar, 0);
    }
    if (area.width > 0 && area.height > 0) {
        // The area lies inside the surface: picture_area keeps to the size it is given.
        auto* first = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(area.y) * surface->pitch +
                      static_cast<std::ptrdiff_t>(area.x) * 4;
        if (scaling_ == WindowScaling::sharp) fitted(sharp_, picture_, area).scale(picture_, first, surface->pitch, band);
        else fitted(nearest_, picture_, area).scale(picture_, first, surface->pitch, band);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    shown_area_ = area;
    drawn_in_ = surface;
}

void WindowPresenter::upload() {
    void* pixels = nullptr;
    int pitch = 0;
    if (scaling_ == WindowScaling::sharp) {
        const PixelRect area = current_area();
        if (area.width <= 0 || area.height <= 0) return;
        SDL_Texture* texture = texture_for(area.width, area.height);
        fitted(sharp_, picture_, area);
        if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) throw FrontEndError(sdl_failure("cannot draw in the window"));
        sharp_->scale(picture_, static_cast<std::uint8_t*>(pixels), pitch);
        SDL_UnlockTexture(texture);
        shown_ = texture;
        shown_area_ = area;
        return;
    }
    SDL_Texture* texture = texture_for(picture_.width, picture_.height);
    const std::array<std::uint32_t, 256> colours = xrgb_palette(picture_.palette);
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
    if (!direct_) {
        picture_ = image;
        upload();
        redraw();
        return;
    }
    if (hint_level_ > 0) {
        // The hint lies over the picture's pixels: all of it drawn again
        // while it is there.
        picture_ = image;
        redraw();
        return;
    }
    // The picture the window's pixels show until now, kept to compare.
    std::swap(picture_, previous_);
    picture_ = image;
    const IndexedImage& previous = previous_;
    // New pixels (a resize) or a new area: all of it drawn again.
    SDL_Surface* surface = window_pixels();
    if (surface != drawn_in_ || picture_area(surface->w, surface->h) != shown_area_) {
        redraw();
        return;
    }
    // The bars stay as they were; of the area, only the lines that show a
    // changed picture line are drawn again and handed to the desktop.
    SharpScaler::Band band{0, shown_area_.height};
    const bool same_shape = previous.width == image.width && previous.height == image.height &&
                            previous.pixels.size() == image.pixels.size() &&
                            image.pixels.size() == static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    if (same_shape && previous.palette == image.palette && scaler_fits(image)) {
        const auto lines = changed_lines(previous, image);
        if (!lines) return;
        band = scaling_ == WindowScaling::sharp ? sharp_->band_for(lines->first, lines->second)
                                                : nearest_->band_for(lines->first, lines->second);
    }
    draw_direct(surface, false, band);
    const SDL_Rect changed{shown_area_.x, shown_area_.y + band.first, shown_area_.width, band.count};
    if (changed.w > 0 && changed.h > 0 && SDL_UpdateWindowSurfaceRects(window_, &changed, 1) != 0)
        throw FrontEndError(sdl_failure("cannot draw in the window"));
}

void WindowPresenter::redraw() {
    if (direct_) {
        // Exposed or resized: after a resize the window's pixels are new, so
        // all of it is drawn again.
        SDL_Surface* surface = window_pixels();
        draw_direct(surface, true, {0, std::numeric_limits<int>::max()});
        draw_hint_direct(surface);
        if (SDL_UpdateWindowSurface(window_) != 0) throw FrontEndError(sdl_failure("cannot draw in the window"));
        return;
    }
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
    draw_hint_rendered(width, height);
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
