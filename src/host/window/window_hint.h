#pragma once
// A few lines the window lays over a corner of itself for a few seconds (the
// keys, paused, ended), then fades out: seen in full screen and with no
// window manager to show a title. Only the window's own pixels carry it,
// never the picture a screenshot or a recording takes.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "host/window/window_geometry.h"

namespace host {

// How long a hint is held at full strength, then how long it fades.
inline constexpr std::chrono::milliseconds hint_held{3000};
inline constexpr std::chrono::milliseconds hint_fading{1000};
// Opacity goes down in this many steps: each is one redraw, and no more.
inline constexpr int hint_levels = 16;

// The hint's lines drawn in the PC's own 8x8 letters, `zoom` times as large,
// light on a dark box that lets the picture show through a little:
// 0xAARRGGBB, not premultiplied.
struct HintPicture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};
HintPicture draw_hint_text(const std::string& text, int zoom);

// How large the letters are for a window of `width` x `height`: larger as
// the window grows, and small enough that the widest line fits across.
int hint_zoom(const std::string& text, int width, int height);

// Where the hint's box goes: the bottom left corner, clear of the edges.
PixelRect hint_box(const std::string& text, int width, int height);

// Lays `hint` at `opacity` (0-255) over 0x00RRGGBB pixels, `pitch` bytes a
// line, `out` being the box's first pixel; no more of it than `box` holds.
void blend_hint(const HintPicture& hint, std::uint8_t opacity, const PixelRect& box, std::uint8_t* out, int pitch);

// What the window shows as its hint, and how strongly at a moment.
class WindowHint {
public:
    using Clock = std::chrono::steady_clock;
    void show(std::string text, Clock::time_point now);
    const std::string& text() const { return text_; }
    // 0 (gone) to hint_levels (full).
    int level(Clock::time_point now) const;
    static std::uint8_t opacity(int level) { return static_cast<std::uint8_t>(level * 255 / hint_levels); }

private:
    std::string text_;
    Clock::time_point shown_at_{};
};

}  // namespace host
