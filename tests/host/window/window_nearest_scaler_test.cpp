// Nearest-neighbour scaling: each pixel of the area shows the picture pixel
// under its centre, and a change to some picture lines redraws exactly the
// area lines that show them.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/window/window_nearest_scaler.h"

namespace {

using host::NearestScaler;

host::IndexedImage random_picture(int width, int height, std::uint32_t seed) {
    auto next = [&] { return seed = seed * 1103515245u + 12345u, static_cast<std::uint8_t>(seed >> 16); };
    host::IndexedImage picture{width, height, {}, {}};
    for (int i = 0; i < width * height; ++i) picture.pixels.push_back(next());
    for (auto& colour : picture.palette) colour = {next(), next(), next()};
    return picture;
}

// The picture pixel whose span [k, k + 1) holds the centre of area pixel i,
// in picture pixels: (i + 0.5) * picture / area, worked out in doubles.
int under_centre(int i, int picture, int area) { return static_cast<int>((i + 0.5) * picture / area); }

// Every area pixel against the rule, in its own colour bytes (blue, green,
// red, then 0), for the sizes the window shows: whole multiples (the short
// way across), nearest's 4:3 steps (200 lines onto 480), square's, a text
// page shrunk (720 onto 640), and odd sizes of a resized window.
TEST(NearestScaler, EveryPixelShowsThePicturePixelUnderItsCentre) {
    for (const std::array<int, 4>& sizes :
         {std::array{320, 200, 640, 480}, std::array{320, 200, 960, 720}, std::array{320, 200, 320, 240},
          std::array{320, 200, 640, 400}, std::array{320, 200, 667, 500}, std::array{720, 400, 640, 480},
          std::array{720, 400, 1440, 800}, std::array{3, 2, 7, 5}, std::array{5, 3, 2, 1}}) {
        const int width = sizes[0], height = sizes[1], area_width = sizes[2], area_height = sizes[3];
        const host::IndexedImage picture = random_picture(width, height, 4242);
        const NearestScaler scaler(width, height, area_width, area_height);
        const int pitch = area_width * 4 + 12;  // a pitch wider than the line, as a window's may be
        std::vector<std::uint8_t> out(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(area_height), 0xAB);
        scaler.scale(picture, out.data(), pitch);
        int wrong = 0;
        std::string first;
        for (int y = 0; y < area_height; ++y) {
            for (int x = 0; x < area_width; ++x) {
                const int px = under_centre(x, width, area_width), py = under_centre(y, height, area_height);
                const auto& c = picture.palette[picture.pixels[static_cast<std::size_t>(py * width + px)]];
                const std::uint8_t* got = out.data() + static_cast<std::size_t>(y * pitch + x * 4);
                if (got[0] == c.blue && got[1] == c.green && got[2] == c.red && got[3] == 0) continue;
                if (wrong++ == 0) first = std::to_string(x) + "," + std::to_string(y);
            }
            // Past the line's end, the pitch's padding is left alone.
            for (int pad = area_width * 4; pad < pitch; ++pad)
                if (out[static_cast<std::size_t>(y * pitch + pad)] != 0xAB) ++wrong;
        }
        EXPECT_EQ(wrong, 0) << width << "x" << height << " onto " << area_width << "x" << area_height << ", first at "
                            << first;
    }
}

// What a user sees of it: 200 lines onto 480 are rows alternately 2 and 3
// tall (every line shown, in order), and whole multiples are even blocks.
TEST(NearestScaler, RowsAreWholeRunsOfEachPictureLine) {
    const struct {
        int picture, area, shortest, tallest;
    } cases[] = {{200, 480, 2, 3}, {200, 400, 2, 2}, {320, 960, 3, 3}, {240, 720, 3, 3}, {200, 240, 1, 2}};
    for (const auto& c : cases) {
        const std::vector<int> map = NearestScaler::source_map(c.picture, c.area);
        ASSERT_EQ(static_cast<int>(map.size()), c.area);
        std::vector<int> runs(static_cast<std::size_t>(c.picture), 0);
        for (int i = 0; i < c.area; ++i) {
            const int line = map[static_cast<std::size_t>(i)];
            ASSERT_GE(line, 0);
            ASSERT_LT(line, c.picture);
            if (i > 0) {
                EXPECT_LE(map[static_cast<std::size_t>(i - 1)], line) << "line " << i << " goes back";
            }
            ++runs[static_cast<std::size_t>(line)];
        }
        for (int line = 0; line < c.picture; ++line) {
            EXPECT_GE(runs[static_cast<std::size_t>(line)], c.shortest) << c.picture << " onto " << c.area << ", line " << line;
            EXPECT_LE(runs[static_cast<std::size_t>(line)], c.tallest) << c.picture << " onto " << c.area << ", line " << line;
        }
    }
}

// A window keeps what it shows: after a change to some picture lines, the
// lines of band_for() drawn over the old picture give the whole new one, and
// every line outside the band is as it was.
TEST(NearestScaler, DrawingTheBandOfChangedLinesOverTheOldPictureGivesTheNewOne) {
    const struct {
        int width, height, area_width, area_height, first, last;
    } cases[] = {
        {320, 200, 640, 480, 140, 192}, {320, 200, 640, 480, 0, 0},   {320, 200, 640, 480, 199, 199},
        {320, 200, 667, 500, 57, 57},   {720, 400, 640, 480, 10, 11}, {720, 400, 640, 480, 399, 399},
        {320, 200, 640, 400, 1, 198},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.area_width) + "x" + std::to_string(c.area_height) + ", lines " +
                     std::to_string(c.first) + " to " + std::to_string(c.last));
        const host::IndexedImage before = random_picture(c.width, c.height, 777);
        host::IndexedImage after = before;
        for (int y = c.first; y <= c.last; ++y)
            for (int x = 0; x < c.width; ++x) after.pixels[static_cast<std::size_t>(y * c.width + x)] ^= 0x5A;

        const NearestScaler scaler(c.width, c.height, c.area_width, c.area_height);
        const int pitch = c.area_width * 4;
        const std::size_t bytes = static_cast<std::size_t>(pitch) * static_cast<std::size_t>(c.area_height);
        std::vector<std::uint8_t> shown(bytes), whole(bytes);
        scaler.scale(before, shown.data(), pitch);
        const std::vector<std::uint8_t> old = shown;
        const NearestScaler::Band band = scaler.band_for(c.first, c.last);
        scaler.scale(after, shown.data(), pitch, band);
        scaler.scale(after, whole.data(), pitch);
        EXPECT_TRUE(shown == whole) << "band " << band.first << "+" << band.count;
        // The band is just the lines whose centres fall on the changed picture lines.
        for (int y = 0; y < c.area_height; ++y) {
            const int line = under_centre(y, c.height, c.area_height);
            const bool in_band = y >= band.first && y < band.first + band.count;
            EXPECT_EQ(in_band, line >= c.first && line <= c.last) << "area line " << y << " shows picture line " << line;
            if (!in_band) {
                EXPECT_EQ(std::memcmp(old.data() + y * pitch, whole.data() + y * pitch, static_cast<std::size_t>(pitch)), 0)
                    << "line " << y << " is outside the band but changed";
            }
        }
    }
}

// Any band draws the new picture, even one that starts inside a run of
// lines repeating one picture line: the line above it still shows the old one.
TEST(NearestScaler, ABandStartingInsideARepeatedRunDrawsTheNewPicture) {
    const host::IndexedImage before = random_picture(320, 200, 31);
    host::IndexedImage after = before;
    for (auto& pixel : after.pixels) pixel ^= 0x33;
    const NearestScaler scaler(320, 200, 640, 480);
    const int pitch = 640 * 4;
    std::vector<std::uint8_t> shown(static_cast<std::size_t>(pitch) * 480), whole(shown.size());
    scaler.scale(after, whole.data(), pitch);
    for (const int start : {1, 2, 4, 477}) {
        SCOPED_TRACE("from line " + std::to_string(start));
        scaler.scale(before, shown.data(), pitch);
        scaler.scale(after, shown.data(), pitch, {start, 480 - start});
        const std::size_t from = static_cast<std::size_t>(start) * static_cast<std::size_t>(pitch);
        EXPECT_EQ(std::memcmp(shown.data() + from, whole.data() + from, whole.size() - from), 0);
    }
}

}  // namespace
