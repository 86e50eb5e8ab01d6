// Fitting a picture to the 320x200 screen, which a VGA monitor shows as 4:3.
#include <gtest/gtest.h>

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
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const FitGeometry g = picture::fit_geometry(c.width, c.height, c.fit);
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

}  // namespace
