// Sharp scaling: every line of the area is one picture line in its own
// colours, or one blend of two neighbouring lines at the edge between them;
// never two blended lines in a row; every picture line shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/window/window_sharp_scaler.h"

namespace {

using host::SharpScaler;

// The property for one direction: picture lines in order, at most one
// blended line at each edge, between the neighbouring lines; and (where the
// area has room for it: more than twice the picture) every line shown plain
// at least once.
std::string check_taps(int picture_size, int area_size, bool each_line_plain) {
    const auto taps = SharpScaler::taps(picture_size, area_size);
    if (static_cast<int>(taps.size()) != area_size) return "wrong count";
    int last_plain = -1;
    bool blended_since = false;
    for (int i = 0; i < area_size; ++i) {
        const auto& t = taps[static_cast<std::size_t>(i)];
        if (t.weight == 0) {
            if (t.first < last_plain || (each_line_plain && t.first > last_plain + 1))
                return "line " + std::to_string(i) + " skips or goes back";
            if (t.first == last_plain && blended_since) return "line " + std::to_string(i) + " returns after a blend";
            if (t.first != last_plain) blended_since = false;
            last_plain = t.first;
            continue;
        }
        if (t.weight > 255 || t.second != t.first + 1 || (each_line_plain && t.first != last_plain))
            return "line " + std::to_string(i) + " blends other lines";
        if (i > 0 && taps[static_cast<std::size_t>(i - 1)].weight != 0 && taps[static_cast<std::size_t>(i - 1)].first == t.first)
            return "line " + std::to_string(i) + " is a second blended line at one edge";
        blended_since = true;
        last_plain = std::max(last_plain, t.first);
    }
    if (each_line_plain && last_plain != picture_size - 1) return "the last line shown plain is " + std::to_string(last_plain);
    return {};
}

TEST(SharpScaler, EachEdgeIsAtMostOneBlendedLineAndEveryLineShowsPlainFromTwiceThePicturesSize) {
    for (int picture : {200, 320, 400, 720})
        for (int area = 2 * picture; area <= 5 * picture + 7; area += 7)
            EXPECT_EQ(check_taps(picture, area, true), "") << picture << " onto " << area;
}

// (Smaller than the picture, as the 720-dot text page in a 640-pixel window,
// most lines are blends: there the scaling is plain linear filtering.)
TEST(SharpScaler, BelowTwiceThePicturesSizeBlendsAreStillSingleAndBetweenNeighbours) {
    for (int picture : {200, 320, 400, 720})
        for (int area = picture; area < 2 * picture; area += 7)
            EXPECT_EQ(check_taps(picture, area, false), "") << picture << " onto " << area;
}

TEST(SharpScaler, WholeMultiplesAreThePixelsRepeatedWithNoBlendAtAll) {
    for (const auto& [picture, area] : {std::pair{320, 640}, std::pair{200, 400}, std::pair{200, 600}, std::pair{320, 320}}) {
        const auto taps = SharpScaler::taps(picture, area);
        for (int i = 0; i < area; ++i) {
            EXPECT_EQ(taps[static_cast<std::size_t>(i)].weight, 0u) << picture << " onto " << area << " line " << i;
            EXPECT_EQ(taps[static_cast<std::size_t>(i)].first, i * picture / area);
        }
    }
}

TEST(SharpScaler, ScalesAPictureWithItsOwnColoursAndBlendsBetweenThem) {
    // Two picture lines, black over white, onto 5 lines: 2 plain black, one
    // blend, 2 plain white (from 2 lines repeated 3 times: 6 onto 5).
    host::IndexedImage picture{2, 2, {0, 0, 1, 1}, {}};
    picture.palette[1] = {255, 255, 255};
    SharpScaler scaler(2, 2, 4, 5);
    std::vector<std::uint32_t> out(4 * 5);
    scaler.scale(picture, reinterpret_cast<std::uint8_t*>(out.data()), 4 * 4);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(out[static_cast<std::size_t>(x)], 0u);
        EXPECT_EQ(out[static_cast<std::size_t>(4 + x)], 0u);
        const std::uint32_t blend = out[static_cast<std::size_t>(8 + x)];
        EXPECT_GT(blend & 0xFF, 0u);
        EXPECT_LT(blend & 0xFF, 255u);
        EXPECT_EQ(blend >> 16, (blend >> 8) & 0xFF) << "grey: each colour the same";
        EXPECT_EQ(out[static_cast<std::size_t>(12 + x)], 0xFFFFFFu);
        EXPECT_EQ(out[static_cast<std::size_t>(16 + x)], 0xFFFFFFu);
    }
}

// Every area pixel as the taps say, worked out on its own: across first
// (blended where the column's tap says), then down between the two lines.
// Whole multiples across (640 of 320, 960 of 320) take a shorter way in the
// scaler; this holds it to the same picture as the general one.
TEST(SharpScaler, EveryPixelIsWhatItsRowAndColumnTapsMakeOfThePicture) {
    std::uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, static_cast<std::uint8_t>(seed >> 16); };
    for (const std::array<int, 4>& sizes :
         {std::array{320, 200, 640, 480}, std::array{320, 200, 960, 720}, std::array{320, 200, 320, 240},
          std::array{320, 200, 700, 525}, std::array{720, 400, 640, 480}, std::array{3, 2, 7, 5}}) {
        const int width = sizes[0], height = sizes[1], area_width = sizes[2], area_height = sizes[3];
        host::IndexedImage picture{width, height, {}, {}};
        for (int i = 0; i < width * height; ++i) picture.pixels.push_back(next());
        for (auto& c : picture.palette) c = {next(), next(), next()};
        SharpScaler scaler(width, height, area_width, area_height);
        const int pitch = area_width * 4 + 12;  // a pitch wider than the line, as a window's may be
        std::vector<std::uint8_t> out(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(area_height), 0xAB);
        scaler.scale(picture, out.data(), pitch);

        const auto columns = SharpScaler::taps(width, area_width), rows = SharpScaler::taps(height, area_height);
        auto mix = [](int a, int b, std::uint32_t weight) { return (a * static_cast<int>(256 - weight) + b * static_cast<int>(weight)) >> 8; };
        auto across = [&](int line, int x, int colour) {
            const auto& t = columns[static_cast<std::size_t>(x)];
            const auto& row = picture.pixels;
            const auto& a = picture.palette[row[static_cast<std::size_t>(line * width + t.first)]];
            const auto& b = picture.palette[row[static_cast<std::size_t>(line * width + t.second)]];
            const int va = colour == 0 ? a.blue : colour == 1 ? a.green : a.red;
            const int vb = colour == 0 ? b.blue : colour == 1 ? b.green : b.red;
            return mix(va, vb, t.weight);
        };
        int wrong = 0;
        for (int y = 0; y < area_height; ++y) {
            const auto& r = rows[static_cast<std::size_t>(y)];
            for (int x = 0; x < area_width; ++x)
                for (int colour = 0; colour < 3; ++colour) {
                    const int want = mix(across(r.first, x, colour), across(r.second, x, colour), r.weight);
                    if (out[static_cast<std::size_t>(y * pitch + x * 4 + colour)] != want) ++wrong;
                }
            // Past the line's end, the pitch's padding is left alone.
            for (int pad = area_width * 4; pad < pitch; ++pad)
                if (out[static_cast<std::size_t>(y * pitch + pad)] != 0xAB) ++wrong;
        }
        EXPECT_EQ(wrong, 0) << width << "x" << height << " onto " << area_width << "x" << area_height;
    }
}

// A window keeps what it shows: after a change to some picture lines, the
// lines of band_for() drawn over the old picture give the whole new one.
TEST(SharpScaler, DrawingTheBandOfChangedLinesOverTheOldPictureGivesTheNewOne) {
    std::uint32_t seed = 777;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, static_cast<std::uint8_t>(seed >> 16); };
    const struct {
        int width, height, area_width, area_height, first, last;
    } cases[] = {
        {320, 200, 640, 480, 140, 192}, {320, 200, 640, 480, 0, 0},   {320, 200, 640, 480, 199, 199},
        {320, 200, 1000, 750, 57, 57},  {720, 400, 640, 480, 10, 11}, {720, 400, 640, 480, 399, 399},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.area_width) + "x" + std::to_string(c.area_height) + ", lines " +
                     std::to_string(c.first) + " to " + std::to_string(c.last));
        host::IndexedImage before{c.width, c.height, {}, {}};
        for (int i = 0; i < c.width * c.height; ++i) before.pixels.push_back(next());
        for (auto& colour : before.palette) colour = {next(), next(), next()};
        host::IndexedImage after = before;
        for (int y = c.first; y <= c.last; ++y)
            for (int x = 0; x < c.width; ++x) after.pixels[static_cast<std::size_t>(y * c.width + x)] ^= 0x5A;

        SharpScaler scaler(c.width, c.height, c.area_width, c.area_height);
        const std::size_t bytes = static_cast<std::size_t>(c.area_width) * 4 * static_cast<std::size_t>(c.area_height);
        std::vector<std::uint8_t> shown(bytes), whole(bytes);
        scaler.scale(before, shown.data(), c.area_width * 4);
        const std::vector<std::uint8_t> old = shown;
        const SharpScaler::Band band = scaler.band_for(c.first, c.last);
        scaler.scale(after, shown.data(), c.area_width * 4, band);
        scaler.scale(after, whole.data(), c.area_width * 4);
        EXPECT_TRUE(shown == whole) << "band " << band.first << "+" << band.count;
        // Each picture line shows on at most ceil(area / picture) lines, with a blended one at either end.
        const int most = (c.last - c.first + 1) * ((c.area_height + c.height - 1) / c.height) + 2;
        EXPECT_LE(band.count, most) << "band " << band.first << "+" << band.count;
        EXPECT_GT(band.count, 0);
        // And no more than the lines that changed: the ones outside the band are the old ones.
        const std::size_t line = static_cast<std::size_t>(c.area_width) * 4;
        for (int y = 0; y < c.area_height; ++y) {
            if (y >= band.first && y < band.first + band.count) continue;
            EXPECT_EQ(std::memcmp(old.data() + y * line, whole.data() + y * line, line), 0) << "line " << y << " is outside the band but changed";
        }
    }
}

}  // namespace
