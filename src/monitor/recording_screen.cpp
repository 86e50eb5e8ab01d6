#include "monitor/recording_screen.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace host {

namespace {

constexpr int monitor_pixel_width = 640;
constexpr int monitor_pixel_height = 400;

// The text page with the 8 left columns of each 9-dot cell, as a VGA in its
// 8-dot text mode shows it.
IndexedImage eight_dot_text(IndexedImage image) {
    constexpr int cell = frame_text_width / 80;
    const int width = image.width / cell * (cell - 1);
    std::vector<std::uint8_t> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (x % cell != cell - 1) pixels.push_back(image.pixels[static_cast<std::size_t>(y * image.width + x)]);
    image.width = width;
    image.pixels = std::move(pixels);
    return image;
}

IndexedImage page_for(IndexedImage image, const RecordingScreen& screen) {
    const bool text = image.width == frame_text_width && image.height == frame_text_height;
    return text && screen.area.width < frame_text_width ? eight_dot_text(std::move(image)) : image;
}

Rgb8 blend(Rgb8 a, Rgb8 b, std::uint32_t weight) {
    if (weight == 0) return a;
    return {blend_component(a.red, b.red, weight), blend_component(a.green, b.green, weight),
            blend_component(a.blue, b.blue, weight)};
}

std::uint32_t packed(Rgb8 c) { return (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue; }

}  // namespace

RecordingScreen square_pixel_screen(int width, int height) {
    return {width, height, four_by_three_area(width, height), false};
}

RecordingScreen monitor_pixel_screen() {
    return {monitor_pixel_width, monitor_pixel_height, {0, 0, monitor_pixel_width, monitor_pixel_height}, true};
}

ScaledPicture::ScaledPicture(IndexedImage image, const RecordingScreen& screen)
    : image_(page_for(std::move(image), screen)), screen_(screen) {
    const ScreenRect& area = screen_.area;
    if (image_.width <= 0 || image_.height <= 0 ||
        image_.pixels.size() != static_cast<std::size_t>(image_.width) * static_cast<std::size_t>(image_.height) ||
        area.width <= 0 || area.height <= 0 || area.x < 0 || area.y < 0 || area.x + area.width > screen_.width ||
        area.y + area.height > screen_.height)
        throw std::invalid_argument("a picture that does not go on the recording's screen");
    columns_ = sharp_taps(image_.width, area.width);
    rows_ = sharp_taps(image_.height, area.height);

    // Each picture line across the area first, then the area's lines from
    // one or two of those.
    std::vector<Rgb8> across(static_cast<std::size_t>(image_.height) * static_cast<std::size_t>(area.width));
    for (int line = 0; line < image_.height; ++line) {
        const std::uint8_t* source = &image_.pixels[static_cast<std::size_t>(line * image_.width)];
        Rgb8* out = &across[static_cast<std::size_t>(line * area.width)];
        for (const ScaleTap& tap : columns_)
            *out++ = blend(image_.palette[source[tap.first]], image_.palette[source[tap.second]], tap.weight);
    }
    colours_.assign(static_cast<std::size_t>(screen_.width) * static_cast<std::size_t>(screen_.height), Rgb8{0, 0, 0});
    for (int y = 0; y < area.height; ++y) {
        const ScaleTap& tap = rows_[static_cast<std::size_t>(y)];
        const Rgb8* first = &across[static_cast<std::size_t>(tap.first * area.width)];
        const Rgb8* second = &across[static_cast<std::size_t>(tap.second * area.width)];
        Rgb8* out = &colours_[static_cast<std::size_t>((area.y + y) * screen_.width + area.x)];
        for (int x = 0; x < area.width; ++x) out[x] = blend(first[x], second[x], tap.weight);
    }
}

std::uint8_t ScaledPicture::index_at(int x, int y) const {
    const ScreenRect& area = screen_.area;
    if (x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height) {
        const ScaleTap& column = columns_[static_cast<std::size_t>(x - area.x)];
        const ScaleTap& row = rows_[static_cast<std::size_t>(y - area.y)];
        if (column.weight == 0 && row.weight == 0)
            return image_.pixels[static_cast<std::size_t>(row.first * image_.width + column.first)];
    }
    return nearest_index(colour_at(x, y));
}

// By the distance in 8-bit RGB; of equally near colours, the lowest index.
std::uint8_t ScaledPicture::nearest_index(Rgb8 colour) const {
    const auto [known, added] = nearest_.try_emplace(packed(colour), 0);
    if (!added) return known->second;
    int best = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < image_.palette.size() && best > 0; ++i) {
        const Rgb8 c = image_.palette[i];
        const int r = c.red - colour.red, g = c.green - colour.green, b = c.blue - colour.blue;
        if (const int distance = r * r + g * g + b * b; distance < best) {
            best = distance;
            known->second = static_cast<std::uint8_t>(i);
        }
    }
    return known->second;
}

bool ScaledPicture::looks_like(const ScaledPicture& other) const {
    if (screen_ != other.screen_) return false;
    // The same page on the same screen: the same colours of the page make the same screen.
    if (image_.width == other.image_.width && image_.height == other.image_.height) {
        for (std::size_t i = 0; i < image_.pixels.size(); ++i)
            if (image_.palette[image_.pixels[i]] != other.image_.palette[other.image_.pixels[i]]) return false;
        return true;
    }
    return colours_ == other.colours_;
}

}  // namespace host
