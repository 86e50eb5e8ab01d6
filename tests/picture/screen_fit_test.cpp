// Fitting a picture to the 320x200 screen, which a VGA monitor shows as 4:3.
#include <gtest/gtest.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdint>
#include <vector>

#include "picture/screen_fit.h"
#include "support/sample_pictures.h"

namespace picture = drowsmere::picture;

namespace {

using picture::Fit;
using picture::FitGeometry;

struct GeometryCase {
    int width, height;
    Fit fit;
    FitGeometry want;
    picture::Focus focus = picture::Focus::centre;
};

TEST(ScreenFit, GeometryKeepsTheSeenShape) {
    // A 4:3 screen is 320 wide and 240 tall as seen, in 200 rows.
    const GeometryCase cases[] = {
        {640, 480, Fit::crop, {0, 0, 640, 480, 0, 0, 320, 200}},
        {800, 480, Fit::crop, {80, 0, 640, 480, 0, 0, 320, 200}},   // wide: sides cut
        {480, 800, Fit::crop, {0, 220, 480, 360, 0, 0, 320, 200}},  // tall: top and bottom cut
        {320, 200, Fit::crop, {26, 0, 267, 200, 0, 0, 320, 200}},   // a 16:10 picture loses its sides
        {640, 480, Fit::pad, {0, 0, 640, 480, 0, 0, 320, 200}},
        // 2:1 is 320 x 160 seen, 160 / 1.2 = 133 rows, centred.
        {1000, 500, Fit::pad, {0, 0, 1000, 500, 0, 33, 320, 133}},
        // 3:4 is 180 x 240 seen: 180 columns, all 200 rows.
        {480, 640, Fit::pad, {0, 0, 480, 640, 70, 0, 180, 200}},
        // Extremes keep at least one pixel.
        {10000, 1, Fit::pad, {0, 0, 10000, 1, 0, 99, 320, 1}},
        {1, 10000, Fit::crop, {0, 4999, 1, 1, 0, 0, 320, 200}},
        // A tall picture's 360 rows from its top or its bottom (800 - 360).
        {480, 800, Fit::crop, {0, 0, 480, 360, 0, 0, 320, 200}, picture::Focus::top},
        {480, 800, Fit::crop, {0, 440, 480, 360, 0, 0, 320, 200}, picture::Focus::bottom},
        // A wide one loses both sides evenly, whatever the focus.
        {800, 480, Fit::crop, {80, 0, 640, 480, 0, 0, 320, 200}, picture::Focus::top},
        {800, 480, Fit::crop, {80, 0, 640, 480, 0, 0, 320, 200}, picture::Focus::bottom},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " focus " +
                     std::to_string(static_cast<int>(c.focus)));
        const FitGeometry g = picture::fit_geometry(c.width, c.height, c.fit, c.focus);
        EXPECT_EQ(g.source_x, c.want.source_x);
        EXPECT_EQ(g.source_y, c.want.source_y);
        EXPECT_EQ(g.source_width, c.want.source_width);
        EXPECT_EQ(g.source_height, c.want.source_height);
        EXPECT_EQ(g.screen_x, c.want.screen_x);
        EXPECT_EQ(g.screen_y, c.want.screen_y);
        EXPECT_EQ(g.screen_width, c.want.screen_width);
        EXPECT_EQ(g.screen_height, c.want.screen_height);
    }
}

TEST(ScreenFit, AFlatColourStaysExactlyThatColourAndPaddingIsBlack) {
    const picture::RgbImage source = testing_support::flat_picture(1000, 500, 200, 30, 90);
    const picture::RgbImage padded = picture::fit_to_screen(source, Fit::pad);
    ASSERT_EQ(padded.width, 320);
    ASSERT_EQ(padded.height, 200);
    for (int y = 0; y < 200; ++y) {
        const bool inside = y >= 33 && y < 33 + 133;
        for (int x = 0; x < 320; x += 7) {
            const std::uint8_t* p = padded.at(x, y);
            if (inside) {
                ASSERT_EQ(p[0], 200) << x << "," << y;
                ASSERT_EQ(p[1], 30);
                ASSERT_EQ(p[2], 90);
            } else {
                ASSERT_EQ(p[0] + p[1] + p[2], 0) << x << "," << y;
            }
        }
    }
}

TEST(ScreenFit, CropKeepsTheMiddleOfAWidePicture) {
    // 800x480: a red band over the 80 columns cut off at each side, blue between.
    picture::RgbImage source(800, 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 800; ++x) {
            const bool side = x < 80 || x >= 720;
            source.at(x, y)[0] = side ? 255 : 0;
            source.at(x, y)[2] = side ? 0 : 255;
        }
    const picture::RgbImage fitted = picture::fit_to_screen(source, Fit::crop);
    for (int y = 0; y < 200; y += 9)
        for (int x = 0; x < 320; ++x) {
            ASSERT_EQ(fitted.at(x, y)[0], 0) << x << "," << y;
            ASSERT_EQ(fitted.at(x, y)[2], 255) << x << "," << y;
        }
}

TEST(ScreenFit, DecodeScaleIsTheSmallestHalvingHoldingFourTimesTheScreen) {
    // The screen is 320x200; four times it is 1280 x 800 in the part a fit
    // uses (for crop, the picture's largest 4:3 part, so 1280 x 960; pad
    // never needs more). The scales are 1, 2, 4 or 8 eighths, sides rounded
    // up at each.
    struct ScaleCase {
        int width, height, eighths;
    };
    const ScaleCase cases[] = {
        {4000, 3000, 4},    // 2/8: 1000 x 750, too narrow; 4/8: 2000 x 1500
        {3000, 4000, 4},    // 2/8: 750 wide; 4/8: 1500 x 2000, whose 4:3 part is 1500 x 1125
        {4242, 2828, 4},    // 2/8: 1061 x 707, part 943 x 707; 4/8: 2121 x 1414, part 1885 x 1414
        {6000, 4000, 2},    // 1/8: 750 x 500; 2/8: 1500 x 1000, part 1333 x 1000
        {5120, 3840, 2},    // exactly 1280 x 960 at 2/8
        {5117, 3837, 2},    // 1279.6 x 959.6, rounded up to 1280 x 960
        {5104, 3828, 4},    // 2/8: 1276 x 957; 3/8 would do, but is no halving
        {10240, 7680, 1},   // 1/8: 1280 x 960
        {12000, 3000, 4},   // 2/8: 3000 x 750, part 1000 x 750; 4/8: part 2000 x 1500
        {2560, 1920, 4},    // exactly 1280 x 960 at 4/8
        {2552, 1914, 8},    // 4/8: 1276 x 957; 6/8 would do, but is no halving
        {1600, 1200, 8},    // 4/8: 800 x 600
        {8000, 1000, 8},    // 4/8: 4000 x 500, part 667 x 500
        {1000, 8000, 8},    // 4/8: 500 wide
        {640, 480, 8},      // twice the screen only
        {100, 100, 8},      // smaller than the screen
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(picture::decode_eighths(c.width, c.height), c.eighths);
    }
}

// The source's part copied out into a buffer of its own, padded, and
// resampled in one call: the plain way, for the fitted picture to match.
picture::RgbImage fit_from_a_copy(const picture::RgbImage& source, Fit fit) {
    const FitGeometry g = picture::fit_geometry(source.width, source.height, fit);
    const std::size_t row_bytes = static_cast<std::size_t>(g.source_width) * 3;
    std::vector<std::uint8_t> part(row_bytes * static_cast<std::size_t>(g.source_height) + 4096, 0);
    for (int y = 0; y < g.source_height; ++y)
        std::copy_n(source.at(g.source_x, g.source_y + y), row_bytes, part.data() + row_bytes * static_cast<std::size_t>(y));
    const std::size_t screen_row_bytes = static_cast<std::size_t>(g.screen_width) * 3;
    std::vector<std::uint8_t> screen(screen_row_bytes * static_cast<std::size_t>(g.screen_height) + 4096, 0);
    SwsContext* context = sws_getContext(
        g.source_width, g.source_height, AV_PIX_FMT_RGB24, g.screen_width, g.screen_height, AV_PIX_FMT_RGB24,
        SWS_LANCZOS | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP | SWS_BITEXACT, nullptr, nullptr,
        nullptr);
    const std::uint8_t* from[1] = {part.data()};
    const int from_stride[1] = {static_cast<int>(row_bytes)};
    std::uint8_t* to[1] = {screen.data()};
    const int to_stride[1] = {static_cast<int>(screen_row_bytes)};
    EXPECT_EQ(sws_scale(context, from, from_stride, 0, g.source_height, to, to_stride), g.screen_height);
    sws_freeContext(context);
    picture::RgbImage out(320, 200);
    for (int y = 0; y < g.screen_height; ++y)
        std::copy_n(screen.data() + screen_row_bytes * static_cast<std::size_t>(y), screen_row_bytes,
                    out.at(g.screen_x, g.screen_y + y));
    return out;
}

TEST(ScreenFit, ResamplingInPlaceEqualsResamplingACopy) {
    struct PartCase {
        int width, height;
        Fit fit;
    };
    const PartCase cases[] = {
        {800, 480, Fit::crop},  // sides cut: the last row ends 80 pixels before the memory does
        {501, 611, Fit::crop},  // top and bottom cut, odd sizes: the part ends far from the end
        {400, 300, Fit::crop},  // the whole picture, up to the end of its memory
        {1000, 500, Fit::pad},  // the whole picture, padded
        {1, 900, Fit::crop},    // rows of 3 bytes: many rows lie near the end
        {40, 30, Fit::crop},    // enlarged, every row of it near the end
    };
    for (const PartCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        picture::RgbImage source(c.width, c.height);
        std::uint32_t noise = 12345;
        for (std::uint8_t& byte : source.rgb) {
            noise = noise * 1664525u + 1013904223u;
            byte = static_cast<std::uint8_t>(noise >> 24);
        }
        const picture::RgbImage fitted = picture::fit_to_screen(source, c.fit);
        EXPECT_TRUE(fitted.rgb == fit_from_a_copy(source, c.fit).rgb);
    }
}

}  // namespace
