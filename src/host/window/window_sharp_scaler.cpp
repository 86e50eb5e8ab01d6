#include "host/window/window_sharp_scaler.h"

#include <algorithm>
#include <cstring>

#include "host/window/window_widen_line.h"

namespace host {
namespace {

// a + (b - a) * weight / 256 for each of the three 8-bit colours at once.
std::uint32_t blend(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
    const std::uint32_t keep = 256 - weight;
    const std::uint32_t red_blue = ((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight) >> 8;
    const std::uint32_t green = ((a & 0x00FF00u) * keep + (b & 0x00FF00u) * weight) >> 8;
    return (red_blue & 0xFF00FFu) | (green & 0x00FF00u);
}

// Two lines blended, byte by byte (each 8-bit colour on its own): simple
// enough for the compiler to do many at once.
void blend_lines(const std::uint8_t* __restrict first, const std::uint8_t* __restrict second, std::uint8_t* __restrict out,
                 std::size_t bytes, std::uint32_t weight) {
    const auto keep = static_cast<std::uint16_t>(256 - weight), take = static_cast<std::uint16_t>(weight);
    for (std::size_t i = 0; i < bytes; ++i)
        out[i] = static_cast<std::uint8_t>((first[i] * keep + second[i] * take) >> 8);
}

}  // namespace

SharpScaler::SharpScaler(int picture_width, int picture_height, int width, int height)
    : picture_width_(picture_width),
      picture_height_(picture_height),
      columns_(taps(picture_width, width)),
      rows_(taps(picture_height, height)),
      line_a_(static_cast<std::size_t>(width)),
      line_b_(static_cast<std::size_t>(width)) {
    // The taps of a whole multiple are the pixels repeated (checked rather
    // than assumed, so the short way can never show another picture).
    if (width % picture_width == 0) {
        const int factor = width / picture_width;
        bool repeated = true;
        for (int i = 0; i < width; ++i) {
            const Tap& t = columns_[static_cast<std::size_t>(i)];
            repeated = repeated && t.weight == 0 && t.first == i / factor;
        }
        if (repeated) repeat_across_ = factor;
    }
}

void SharpScaler::scale_line(const IndexedImage& picture, const std::uint32_t* colours, int line, std::uint32_t* out) const {
    const std::uint8_t* source = picture.pixels.data() + static_cast<std::size_t>(line) * static_cast<std::size_t>(picture.width);
    if (repeat_across_ > 0) {
        widen_line(source, picture_width_, repeat_across_, colours, out);
        return;
    }
    for (const Tap& tap : columns_) {
        const std::uint32_t first = colours[source[tap.first]];
        *out++ = tap.weight == 0 ? first : blend(first, colours[source[tap.second]], tap.weight);
    }
}

SharpScaler::Band SharpScaler::band_for(int first, int last) const {
    // Rows go down the picture in order, so the lines that touch the range are one run.
    auto touches = [&](const Tap& t) { return t.second >= first && t.first <= last; };
    const auto begin = std::find_if(rows_.begin(), rows_.end(), touches);
    const auto end = std::find_if_not(begin, rows_.end(), touches);
    return {static_cast<int>(begin - rows_.begin()), static_cast<int>(end - begin)};
}

void SharpScaler::scale(const IndexedImage& picture, std::uint8_t* out, int pitch) { scale(picture, out, pitch, {0, height()}); }

void SharpScaler::scale(const IndexedImage& picture, std::uint8_t* out, int pitch, Band band) {
    const std::array<std::uint32_t, 256> palette = xrgb_palette(picture.palette);
    const std::uint32_t* colours = palette.data();
    const std::size_t line_bytes = columns_.size() * sizeof(std::uint32_t);
    // The two picture lines last scaled across, so that each is done once.
    int in_a = -1, in_b = -1;
    auto scaled = [&](int line) -> const std::uint32_t* {
        if (line == in_a) return line_a_.data();
        if (line == in_b) return line_b_.data();
        // Lines come in order: the older of the two makes room.
        std::swap(line_a_, line_b_);
        in_a = in_b;
        scale_line(picture, colours, line, line_b_.data());
        in_b = line;
        return line_b_.data();
    };
    const int from = std::clamp(band.first, 0, height());
    const auto to = static_cast<int>(std::clamp<std::int64_t>(std::int64_t{band.first} + band.count, from, height()));
    out += static_cast<std::ptrdiff_t>(from) * pitch;
    for (int line = from; line < to; ++line) {
        const Tap& tap = rows_[static_cast<std::size_t>(line)];
        auto* row = reinterpret_cast<std::uint32_t*>(out);
        if (tap.weight == 0) {
            std::memcpy(row, scaled(tap.first), line_bytes);
        } else {
            const std::uint32_t* first = scaled(tap.first);
            const std::uint32_t* second = scaled(tap.second);
            blend_lines(reinterpret_cast<const std::uint8_t*>(first), reinterpret_cast<const std::uint8_t*>(second),
                        reinterpret_cast<std::uint8_t*>(row), line_bytes, tap.weight);
        }
        out += pitch;
    }
}

}  // namespace host
