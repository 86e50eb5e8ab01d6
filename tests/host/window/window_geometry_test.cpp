#include <gtest/gtest.h>

#include "host/window/window_geometry.h"

namespace {

using host::letterbox;
using host::PixelRect;

TEST(WindowGeometry, StartingSizeIsTheScaleTimes320By240) {
    EXPECT_EQ(host::picture_size_at_scale(1), (PixelRect{0, 0, 320, 240}));
    EXPECT_EQ(host::picture_size_at_scale(2), (PixelRect{0, 0, 640, 480}));
    EXPECT_EQ(host::picture_size_at_scale(3), (PixelRect{0, 0, 960, 720}));
}

TEST(WindowGeometry, OpensAtTheLargestStepThatLeavesATenthOfTheDesktopFree) {
    const struct {
        int width, height, scale;
    } cases[] = {
        {1280, 1024, 3},  // 90%: 1152x921, room for 960x720 but not 1280x960
        {1920, 1080, 4},  // 1728x972: 1280x960 fits
        {1920, 1040, 3},  // a panel takes 40 lines: 936 is under 960
        {2560, 1440, 5},  // 2304x1296: 1600x1200 fits, 1920x1440 does not
        {3840, 2160, 8},  // 3456x1944: 2560x1920
        {1067, 800, 3},   // 960.3x720: exactly enough
        {1066, 800, 2},   // 959.4 wide: one pixel short of 3
        {800, 600, 2},    // too small for 2 by the rule: 2 all the same
        {0, 0, 2},        // no desktop size known
        {100000, 100000, 16},  // no more than --scale takes
    };
    for (const auto& c : cases)
        EXPECT_EQ(host::comfortable_scale(c.width, c.height), c.scale) << c.width << "x" << c.height;
}

TEST(WindowGeometry, PictureTakesTheLargestWholeScaleThatFitsCentredInBlack) {
    const struct {
        int width, height;
        PixelRect area;
    } cases[] = {
        {640, 480, {0, 0, 640, 480}},        // exactly scale 2
        {1920, 1080, {320, 60, 1280, 960}},  // a wide screen: scale 4, bars all round
        {2560, 1440, {320, 0, 1920, 1440}},  // scale 6 fills the height
        {800, 480, {80, 0, 640, 480}},       // wider than 4:3: bars left and right
        {640, 700, {0, 110, 640, 480}},      // taller: bars above and below
        {959, 719, {159, 119, 640, 480}},    // one short of scale 3 in both
        {961, 721, {0, 0, 960, 720}},        // odd spare pixels go right and below
    };
    for (const auto& c : cases) EXPECT_EQ(letterbox(c.width, c.height), c.area) << c.width << "x" << c.height;
}

TEST(WindowGeometry, AWindowSmallerThanOneStepStillShowsTheWholePicture4To3) {
    EXPECT_EQ(letterbox(160, 240), (PixelRect{0, 60, 160, 120}));
    EXPECT_EQ(letterbox(320, 120), (PixelRect{80, 0, 160, 120}));
    EXPECT_EQ(letterbox(1, 1), (PixelRect{0, 0, 1, 1}));
    EXPECT_EQ(letterbox(0, 480), PixelRect{});
}

TEST(WindowGeometry, SharpScalingFillsTheLargest4To3AreaThatFits) {
    const struct {
        int width, height;
        PixelRect area;
    } cases[] = {
        {640, 480, {0, 0, 640, 480}},
        {1920, 1080, {240, 0, 1440, 1080}},  // no whole steps needed: the full height
        {1000, 500, {166, 0, 667, 500}},   // 666.7 wide: the nearest whole width
        {640, 700, {0, 110, 640, 480}},
        {1, 1, {0, 0, 1, 1}},
        {0, 10, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(host::fit_4_3(c.width, c.height), c.area) << c.width << "x" << c.height;
}

TEST(WindowGeometry, SquarePixelsTakeTheLargestWholeFactorCentred) {
    EXPECT_EQ(host::square_pixels(640, 480, 320, 200), (PixelRect{0, 40, 640, 400}));
    EXPECT_EQ(host::square_pixels(960, 720, 720, 400), (PixelRect{120, 160, 720, 400}));
    EXPECT_EQ(host::square_pixels(1920, 1080, 320, 200), (PixelRect{160, 40, 1600, 1000}));  // 5 fits the height
    // Smaller than one step: shrunk, keeping the picture's shape.
    EXPECT_EQ(host::square_pixels(640, 480, 720, 400), (PixelRect{0, 62, 640, 355}));
}

}  // namespace
