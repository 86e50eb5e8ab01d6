#include <gtest/gtest.h>

#include "host/window_geometry.h"

namespace {

using host::letterbox;
using host::PixelRect;

TEST(WindowGeometry, StartingSizeIsTheScaleTimes320By240) {
    EXPECT_EQ(host::picture_size_at_scale(1), (PixelRect{0, 0, 320, 240}));
    EXPECT_EQ(host::picture_size_at_scale(2), (PixelRect{0, 0, 640, 480}));
    EXPECT_EQ(host::picture_size_at_scale(3), (PixelRect{0, 0, 960, 720}));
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

}  // namespace
