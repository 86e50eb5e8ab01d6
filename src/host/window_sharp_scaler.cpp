#include "host/window_sharp_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

std::vector<SharpScaler::Tap> SharpScaler::taps(int picture_size, int area_size) {
    // The smallest whole factor at which the repeated picture reaches the area.
    const int factor = std::max(1, (area_size + picture_size - 1) / picture_size);
    const int repeated = picture_size * factor;
    std::vector<Tap> out(static_cast<std::size_t>(area_size));
    for (int i = 0; i < area_size; ++i) {
        // The centre of area pixel i on the repeated picture, in its pixels'
        // own coordinates (pixel k spans k - 0.5 to k + 0.5).
        const double at = (i + 0.5) * repeated / area_size - 0.5;
        const double below = std::floor(at);
        int first = static_cast<int>(below), second = first + 1;
        double weight = at - below;
        if (first < 0) first = second = 0, weight = 0;
        if (second >= repeated) second = repeated - 1;
        Tap& tap = out[static_cast<std::size_t>(i)];
        tap.first = first / factor;
        tap.second = second / factor;
        tap.weight = tap.first == tap.second ? 0 : static_cast<std::uint32_t>(std::lround(weight * 256));
        if (tap.weight == 0) tap.second = tap.first;
        if (tap.weight == 256) tap.first = tap.second, tap.weight = 0;
    }
    return out;
}

SharpScaler::SharpScaler(int picture_width, int picture_height, int width, int height)
    : picture_width_(picture_width),
      picture_height_(picture_height),
      columns_(taps(picture_width, width)),
      rows_(taps(picture_height, height)),
      line_a_(static_cast<std::size_t>(width)),
      line_b_(static_cast<std::size_t>(width)) {
    columns_all_plain_ = std::all_of(columns_.begin(), columns_.end(), [](const Tap& t) { return t.weight == 0; });
    for (const Tap& t : columns_) plain_columns_.push_back(t.first);
}

void SharpScaler::scale_line(const IndexedImage& picture, const std::uint32_t* colours, int line, std::uint32_t* out) const {
    const std::uint8_t* source = picture.pixels.data() + static_cast<std::size_t>(line) * static_cast<std::size_t>(picture.width);
    if (columns_all_plain_) {
        for (const int column : plain_columns_) *out++ = colours[source[column]];
        return;
    }
    for (const Tap& tap : columns_) {
        const std::uint32_t first = colours[source[tap.first]];
        *out++ = tap.weight == 0 ? first : blend(first, colours[source[tap.second]], tap.weight);
    }
}

void SharpScaler::scale(const IndexedImage& picture, std::uint8_t* out, int pitch) {
    std::uint32_t colours[256];
    for (std::size_t i = 0; i < 256; ++i) {
        const Rgb8 c = picture.palette[i];
        colours[i] = (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue;
    }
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
    for (const Tap& tap : rows_) {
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
