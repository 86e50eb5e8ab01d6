/*
 * Places a picture on a recording screen and answers, for each point, its colour or a palette
 * index for it. The ScaledPicture constructor does the scaling once, keeping both the finished
 * colours and the taps that made them. A tap of weight 0 means that one picture pixel is used
 * unblended, so where column and row both have such taps the picture's own index is returned.
 * Blended points and the black bars go through NearestColour, which remembers its answers and so
 * should be kept for as long as the palette stays the same.
 */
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
    // The cell is 9 dots wide, so a 720-dot line keeps 720 / 9 * 8 = 640 of them.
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
    // The image carries no mode, so the text page is known by its size. An area 640 wide takes the
    // 8-dot form; one of 720 or more keeps all nine dots.
    const bool text = image.width == frame_text_width && image.height == frame_text_height;
    return text && screen.area.width < frame_text_width ? eight_dot_text(std::move(image)) : image;
}

Rgb8 blend(Rgb8 a, Rgb8 b, std::uint32_t weight) {
    // With weight 0 the second colour plays no part and the first comes back exact.
    if (weight == 0) return a;
    return {blend_component(a.red, b.red, weight), blend_component(a.green, b.green, weight),
            blend_component(a.blue, b.blue, weight)};
}

// Each component has a byte to itself, so two different colours never share a key in known_.
std::uint32_t packed(Rgb8 c) { return (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue; }

}  // namespace

RecordingScreen square_pixel_screen(int width, int height) {
    return {width, height, four_by_three_area(width, height), false};
}

// At 5/6 of their height in width, 640 pixels span as much as 533 1/3 square ones, which against
// 400 lines is 4:3.
RecordingScreen monitor_pixel_screen() {
    return {monitor_pixel_width, monitor_pixel_height, {0, 0, monitor_pixel_width, monitor_pixel_height}, true};
}

// image_ is declared before screen_ and so is built first; page_for must therefore be given the
// parameter, not the member, which is not yet set.
ScaledPicture::ScaledPicture(IndexedImage image, const RecordingScreen& screen)
    : image_(page_for(std::move(image), screen)), screen_(screen) {
    const ScreenRect& area = screen_.area;
    // The loops below work out their offsets from these sizes alone, so the pixel count must match
    // the dimensions and the area must lie wholly on the screen.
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
    // Blending across is done once per picture line and not once per screen line: a 320x200
    // picture on a 640x480 area needs 200 such passes, from which the 480 lines are then made.
    for (int line = 0; line < image_.height; ++line) {
        const std::uint8_t* source = &image_.pixels[static_cast<std::size_t>(line * image_.width)];
        Rgb8* out = &across[static_cast<std::size_t>(line * area.width)];
        for (const ScaleTap& tap : columns_)
            *out++ = blend(image_.palette[source[tap.first]], image_.palette[source[tap.second]], tap.weight);
    }
    // Starting from black gives the bars, as the loop below writes inside the area only.
    colours_.assign(static_cast<std::size_t>(screen_.width) * static_cast<std::size_t>(screen_.height), Rgb8{0, 0, 0});
    for (int y = 0; y < area.height; ++y) {
        const ScaleTap& tap = rows_[static_cast<std::size_t>(y)];
        const Rgb8* first = &across[static_cast<std::size_t>(tap.first * area.width)];
        const Rgb8* second = &across[static_cast<std::size_t>(tap.second * area.width)];
        Rgb8* out = &colours_[static_cast<std::size_t>((area.y + y) * screen_.width + area.x)];
        if (tap.weight == 0) std::copy_n(first, area.width, out);
        else for (int x = 0; x < area.width; ++x) out[x] = blend(first[x], second[x], tap.weight);
    }
}

NearestColour::NearestColour(const std::array<Rgb8, 256>& palette) : palette_(palette) {
    // Ordering the indices and leaving the palette as it is lets index_of search by red and still
    // return original palette positions.
    for (std::size_t i = 0; i < by_red_.size(); ++i) by_red_[i] = static_cast<std::uint8_t>(i);
    std::stable_sort(by_red_.begin(), by_red_.end(),
                     [&](std::uint8_t a, std::uint8_t b) { return palette_[a].red < palette_[b].red; });
}

std::uint8_t NearestColour::index_of(Rgb8 colour) {
    // One call both looks the colour up and reserves its entry; the 0 is a placeholder that the
    // end of the search overwrites. Entries never go stale, because palette_ stays as the
    // constructor set it.
    const auto [known, added] = known_.try_emplace(packed(colour), 0);
    if (!added) return known->second;
    // Outwards from the colour's red both ways, each way ending where red
    // alone is further than the best found.
    const auto start = std::lower_bound(by_red_.begin(), by_red_.end(), colour.red,
                                        [&](std::uint8_t index, std::uint8_t red) { return palette_[index].red < red; });
    int best = std::numeric_limits<int>::max();
    // 256 lies beyond any real index. It is always replaced, since at least one of the two walks
    // below has an entry to consider, so the final cast to a byte fits.
    int best_index = 256;
    auto consider = [&](std::uint8_t index) {
        const Rgb8 c = palette_[index];
        const int r = c.red - colour.red, g = c.green - colour.green, b = c.blue - colour.blue;
        const int distance = r * r + g * g + b * b;
        if (distance < best || (distance == best && index < best_index)) best = distance, best_index = index;
        // The red part alone is a lower limit on the distance, and it can only grow as a walk
        // moves away from the start. The walks stop when it is greater than the best, not equal:
        // with a best of 25, an entry 5 away in red and level in green and blue also scores 25 and
        // may win by its lower index.
        return r * r;
    };
    for (auto up = start; up != by_red_.end(); ++up)
        if (consider(*up) > best) break;
    // Decrementing before the look leaves the start entry to the upward walk, so no entry is
    // considered twice.
    for (auto down = start; down != by_red_.begin();)
        if (consider(*--down) > best) break;
    known->second = static_cast<std::uint8_t>(best_index);
    return known->second;
}

std::uint8_t ScaledPicture::index_at(int x, int y, NearestColour& nearest) const {
    const ScreenRect& area = screen_.area;
    if (x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height) {
        const ScaleTap& column = columns_[static_cast<std::size_t>(x - area.x)];
        const ScaleTap& row = rows_[static_cast<std::size_t>(y - area.y)];
        // The picture's own index matters when the palette holds the same colour twice: the
        // nearest-colour search would give the lower of the two, whichever the picture used.
        if (column.weight == 0 && row.weight == 0)
            return image_.pixels[static_cast<std::size_t>(row.first * image_.width + column.first)];
    }
    return nearest.index_of(colour_at(x, y));
}

std::vector<std::uint8_t> ScaledPicture::indices(NearestColour& nearest) const {
    std::vector<std::uint8_t> out(colours_.size());
    const ScreenRect& area = screen_.area;
    for (int y = 0; y < screen_.height; ++y) {
        std::uint8_t* row = &out[static_cast<std::size_t>(y * screen_.width)];
        const bool in_rows = y >= area.y && y < area.y + area.height;
        // Null marks a line in the bars above or below the area, where no tap exists and each
        // point is looked up by colour.
        const ScaleTap* line = in_rows ? &rows_[static_cast<std::size_t>(y - area.y)] : nullptr;
        // Scaled pictures repeat colours side by side: the last one looked up goes again.
        Rgb8 last{};
        std::uint8_t last_index = 0;
        // The flag is needed because `last` starts out equal to black, a colour that does occur:
        // without it a row beginning in a black bar would take index 0 with no lookup.
        bool have_last = false;
        for (int x = 0; x < screen_.width; ++x) {
            if (line && line->weight == 0 && x >= area.x && x < area.x + area.width) {
                const ScaleTap& column = columns_[static_cast<std::size_t>(x - area.x)];
                if (column.weight == 0) {
                    row[x] = image_.pixels[static_cast<std::size_t>(line->first * image_.width + column.first)];
                    // Skipping ahead leaves `last` alone, so blended points on both sides of an
                    // exact one can share a lookup.
                    continue;
                }
            }
            const Rgb8 colour = colour_at(x, y);
            if (!have_last || colour != last) last = colour, last_index = nearest.index_of(colour), have_last = true;
            row[x] = last_index;
        }
    }
    return out;
}

bool ScaledPicture::looks_like(const ScaledPicture& other) const {
    if (screen_ != other.screen_) return false;
    // The same page on the same screen: the same colours of the page make the same screen.
    if (image_.width == other.image_.width && image_.height == other.image_.height) {
        // Colours are compared, not indices, so pictures whose palettes are arranged differently
        // can still match. For a 320x200 page on a 640x480 screen this takes at most 64,000
        // comparisons in place of 307,200.
        for (std::size_t i = 0; i < image_.pixels.size(); ++i)
            if (image_.palette[image_.pixels[i]] != other.image_.palette[other.image_.pixels[i]]) return false;
        return true;
    }
    // Pages of different sizes have no pixels to pair up, so the finished screens are compared;
    // they are equally large, as the screens were found equal above.
    return colours_ == other.colours_;
}

}  // namespace host
