#include "host/window/window_nearest_scaler.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "host/window/window_widen_line.h"

namespace host {

std::vector<int> NearestScaler::source_map(int picture_size, int area_size) {
    std::vector<int> out(static_cast<std::size_t>(area_size));
    // In 64 bits: any size a desktop reports.
    for (int i = 0; i < area_size; ++i)
        out[static_cast<std::size_t>(i)] =
            static_cast<int>((std::int64_t{2} * i + 1) * picture_size / (std::int64_t{2} * area_size));
    return out;
}

NearestScaler::NearestScaler(int picture_width, int picture_height, int width, int height)
    : picture_width_(picture_width),
      picture_height_(picture_height),
      columns_(source_map(picture_width, width)),
      rows_(source_map(picture_height, height)) {
    // Checked against the map rather than assumed, so the short way can
    // never show another picture.
    if (width % picture_width == 0) {
        const int factor = width / picture_width;
        bool repeated = true;
        for (int i = 0; i < width; ++i) repeated = repeated && columns_[static_cast<std::size_t>(i)] == i / factor;
        if (repeated) repeat_across_ = factor;
    }
}

namespace {

// Each colour twice over, as the two pixels side by side it becomes when the
// area is twice the picture across (the window's usual 640 of 320): one load
// and one store a picture pixel instead of a load and two stores, the
// table's 2 KB made once a picture.
using PixelPairs = std::array<std::uint64_t, 256>;

PixelPairs pixel_pairs(const std::array<std::uint32_t, 256>& colours) {
    PixelPairs pairs{};
    for (std::size_t i = 0; i < pairs.size(); ++i) pairs[i] = colours[i] * ((std::uint64_t{1} << 32) + 1);
    return pairs;
}

void double_line(const std::uint8_t* source, int width, const PixelPairs& pairs, std::uint8_t* out) {
    for (int x = 0; x < width; ++x, out += sizeof(std::uint64_t))
        std::memcpy(out, &pairs[source[x]], sizeof(std::uint64_t));
}

}  // namespace

void NearestScaler::scale_line(const std::uint8_t* source, const std::uint32_t* colours, std::uint32_t* out) const {
    if (repeat_across_ > 0) {
        widen_line(source, picture_width_, repeat_across_, colours, out);
        return;
    }
    for (const int column : columns_) *out++ = colours[source[column]];
}

NearestScaler::Band NearestScaler::band_for(int first, int last) const {
    // The map goes down the picture in order, so the lines that show the range are one run.
    const auto begin = std::lower_bound(rows_.begin(), rows_.end(), first);
    const auto end = std::upper_bound(begin, rows_.end(), last);
    return {static_cast<int>(begin - rows_.begin()), static_cast<int>(end - begin)};
}

void NearestScaler::scale(const IndexedImage& picture, std::uint8_t* out, int pitch) const {
    scale(picture, out, pitch, {0, height()});
}

void NearestScaler::scale(const IndexedImage& picture, std::uint8_t* out, int pitch, Band band) const {
    const std::array<std::uint32_t, 256> colours = xrgb_palette(picture.palette);
    const PixelPairs pairs = repeat_across_ == 2 ? pixel_pairs(colours) : PixelPairs{};
    const std::size_t line_bytes = columns_.size() * sizeof(std::uint32_t);
    const int from = std::clamp(band.first, 0, height());
    const auto to = static_cast<int>(std::clamp<std::int64_t>(std::int64_t{band.first} + band.count, from, height()));
    out += static_cast<std::ptrdiff_t>(from) * pitch;
    for (int line = from; line < to; ++line, out += pitch) {
        const int source = rows_[static_cast<std::size_t>(line)];
        // A line showing the same picture line as the one just written is a copy of it.
        if (line > from && rows_[static_cast<std::size_t>(line - 1)] == source) {
            std::memcpy(out, out - pitch, line_bytes);
            continue;
        }
        const std::uint8_t* pixels =
            picture.pixels.data() + static_cast<std::size_t>(source) * static_cast<std::size_t>(picture.width);
        if (repeat_across_ == 2) double_line(pixels, picture_width_, pairs, out);
        else scale_line(pixels, colours.data(), reinterpret_cast<std::uint32_t*>(out));
    }
}

}  // namespace host
