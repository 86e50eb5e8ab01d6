/*
 * Lays out, draws and fades a short text over a window's pixels. hint_zoom picks the letter size,
 * hint_box places the box, and draw_hint_text makes the picture that blend_hint mixes in. Box and
 * picture agree in size only when made with the same text and zoom, and the box may still be cut
 * to the window. WindowHint keeps just the text and its start time and works out the strength for
 * the moment it is asked about, without a timer.
 */
#include "host/window/window_hint.h"

#include <algorithm>

#include "pc/font8x8.h"

namespace host {
namespace {

constexpr int glyph_size = 8;
constexpr std::uint32_t box_colour = 0xB0000000;     // black, the picture a little through it
constexpr std::uint32_t letter_colour = 0xFFF0F0E0;  // a warm white, as the PC's light grey at full

// The result has at least one line: empty text gives one empty line, and a newline at the end adds
// another. box_height relies on this when it counts the gaps as rows - 1.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return lines;
        start = end + 1;
    }
}

std::size_t widest(const std::vector<std::string>& lines) {
    std::size_t most = 0;
    for (const std::string& line : lines) most = std::max(most, line.size());
    return most;
}

// The box around the letters and between the lines, in letter pixels.
constexpr int padding = 4;
constexpr int line_gap = 3;
constexpr int margin = 6;

int box_width(std::size_t columns, int zoom) { return (static_cast<int>(columns) * glyph_size + 2 * padding) * zoom; }
int box_height(std::size_t rows, int zoom) {
    return (static_cast<int>(rows) * glyph_size + (static_cast<int>(rows) - 1) * line_gap + 2 * padding) * zoom;
}

}  // namespace

int hint_zoom(const std::string& text, int width, int height) {
    // A 640x480 window has the PC's letters at their own size, as on its screen.
    int zoom = std::clamp(height / 360, 1, 4);
    // Steps down until the widest line and a margin on both sides fit. In 1000x1080 the zoom
    // starts at 3; 40 columns would need 1020 pixels, so it drops to 2, needing 680. At 1 it stops
    // even if the line is still too wide, and hint_box cuts the box instead.
    const std::size_t columns = widest(lines_of(text));
    while (zoom > 1 && box_width(columns, zoom) + 2 * margin * zoom > width) --zoom;
    return zoom;
}

PixelRect hint_box(const std::string& text, int width, int height) {
    if (text.empty() || width <= 0 || height <= 0) return {};
    const int zoom = hint_zoom(text, width, height);
    const auto lines = lines_of(text);
    const int box_w = std::min(box_width(widest(lines), zoom), std::max(0, width - margin * zoom));
    const int box_h = std::min(box_height(lines.size(), zoom), std::max(0, height - margin * zoom));
    const int x = std::min(margin * zoom, width - box_w);
    // Measured up from the bottom edge: ten letters on one line in 640x480 make an 88x16 box at x
    // 6, y 458.
    const int y = std::max(0, height - margin * zoom - box_h);
    return {x, y, box_w, box_h};
}

HintPicture draw_hint_text(const std::string& text, int zoom) {
    const auto lines = lines_of(text);
    HintPicture hint{box_width(widest(lines), zoom), box_height(lines.size(), zoom), {}};
    hint.pixels.assign(static_cast<std::size_t>(hint.width) * static_cast<std::size_t>(hint.height), box_colour);
    for (std::size_t row = 0; row < lines.size(); ++row) {
        const int top = (padding + static_cast<int>(row) * (glyph_size + line_gap)) * zoom;
        for (std::size_t column = 0; column < lines[row].size(); ++column) {
            // Letters beyond the PC's 128 are drawn as a blank.
            const auto code = static_cast<unsigned char>(lines[row][column]);
            if (code >= pc::font8x8_glyph_count) continue;
            const int left = (padding + static_cast<int>(column) * glyph_size) * zoom;
            for (int gy = 0; gy < glyph_size * zoom; ++gy) {
                // A glyph is eight bytes, one a row, with the leftmost pixel in the top bit.
                // Dividing by zoom repeats rows and columns: at zoom 2, gy 0 and 1 read the same
                // byte and gx 0 and 1 test the same bit.
                const std::uint8_t bits = pc::font8x8[code * glyph_size + static_cast<std::size_t>(gy / zoom)];
                std::uint32_t* out = hint.pixels.data() + static_cast<std::size_t>(top + gy) * static_cast<std::size_t>(hint.width) +
                                     static_cast<std::size_t>(left);
                for (int gx = 0; gx < glyph_size * zoom; ++gx)
                    if (bits & (0x80 >> (gx / zoom))) out[gx] = letter_colour;
            }
        }
    }
    return hint;
}

void blend_hint(const HintPicture& hint, std::uint8_t opacity, const PixelRect& box, std::uint8_t* out, int pitch) {
    // Mixes one colour channel and puts it back at its own shift. Adding 127 rounds to nearest,
    // and the result stays within 0 to 255, so the three channels can be joined with | without
    // spilling into each other.
    const auto mix = [](std::uint32_t over, std::uint32_t under, std::uint32_t alpha, int shift) {
        const std::uint32_t a = (over >> shift) & 0xFF, b = (under >> shift) & 0xFF;
        return ((a * alpha + b * (255 - alpha) + 127) / 255) << shift;
    };
    // The box may have been cut to the window, so the smaller size limits the writing; source
    // lines still advance by the full hint.width.
    const int rows = std::min(hint.height, box.height), columns = std::min(hint.width, box.width);
    for (int y = 0; y < rows; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(out + static_cast<std::ptrdiff_t>(y) * pitch);
        const std::uint32_t* source = hint.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(hint.width);
        for (int x = 0; x < columns; ++x) {
            // The pixel's own alpha is scaled by the fade: the box's 0xB0 (176) at opacity 128
            // becomes 88.
            const std::uint32_t alpha = (source[x] >> 24) * opacity / 255;
            row[x] = mix(source[x], row[x], alpha, 16) | mix(source[x], row[x], alpha, 8) | mix(source[x], row[x], alpha, 0);
        }
    }
}

// Replaces any hint still showing and starts the hold again from `now`. An empty text hides the
// hint at once, since level then gives 0.
void WindowHint::show(std::string text, Clock::time_point now) {
    text_ = std::move(text);
    shown_at_ = now;
}

int WindowHint::level(Clock::time_point now) const {
    if (text_.empty()) return 0;
    const auto since = now - shown_at_;
    if (since < hint_held) return hint_levels;
    const auto faded = since - hint_held;
    if (faded >= hint_fading) return 0;
    // Rounded up: the last step before nothing is still seen.
    const auto left = hint_fading - faded;
    // Adding one nanosecond less than the divisor makes the division round up. Halfway through the
    // fade this gives 8 of 16; full strength lasts until 62.5 ms into it, and the last nanosecond
    // still gives 1.
    return static_cast<int>((left * hint_levels + hint_fading - std::chrono::nanoseconds(1)) / hint_fading);
}

}  // namespace host
