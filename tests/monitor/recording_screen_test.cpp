#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "monitor/frame_image.h"
#include "monitor/recording_screen.h"

namespace {

using host::IndexedImage;
using host::Rgb8;
using host::ScaledPicture;

IndexedImage blank(int width, int height) {
    IndexedImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<std::size_t>(width * height), 0);
    return image;
}

TEST(RgbaPixels, EachIndexBecomesItsColourInRedGreenBlueOrderAndOpaque) {
    IndexedImage image = blank(3, 1);
    image.palette[0] = {10, 20, 30};
    image.palette[1] = {255, 0, 128};
    image.palette[2] = {0, 0, 0};
    image.pixels = {1, 0, 2};
    std::vector<std::uint8_t> rgba(7, 99);  // a size of its own, replaced
    host::rgba_pixels(image, rgba);
    const std::vector<std::uint8_t> expected = {255, 0, 128, 255, 10, 20, 30, 255, 0, 0, 0, 255};
    EXPECT_EQ(rgba, expected);
}

TEST(RecordingScreen, Mode13hHasEveryPixelDoubledBothWays) {
    IndexedImage image = blank(320, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) image.pixels[static_cast<std::size_t>(y * 320 + x)] = static_cast<std::uint8_t>(x + 3 * y);
    const ScaledPicture picture(image);
    const struct {
        int x, y;
    } points[] = {{0, 0}, {1, 0}, {319, 0}, {0, 199}, {319, 199}, {160, 100}, {17, 123}};
    for (const auto& p : points)
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx)
                EXPECT_EQ(picture.index_at(2 * p.x + dx, 2 * p.y + dy), static_cast<std::uint8_t>(p.x + 3 * p.y))
                    << p.x << "," << p.y << " +" << dx << "," << dy;
}

TEST(RecordingScreen, TheTextPageKeepsTheEightLeftDotsOfEachNineDotCell) {
    IndexedImage image = blank(host::frame_text_width, host::frame_text_height);
    // Each dot holds its column within the cell: 8 marks the ninth.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.pixels[static_cast<std::size_t>(y * image.width + x)] = static_cast<std::uint8_t>(x % 9);
    const ScaledPicture picture(image);
    for (int y : {0, 199, 399})
        for (int x = 0; x < host::recording_screen_width; ++x)
            ASSERT_EQ(picture.index_at(x, y), x % 8) << x << "," << y;
}

TEST(RecordingScreen, APictureThatDoesNotFitTheScreenIsRefused) {
    const struct {
        int width, height;
    } sizes[] = {{300, 200}, {320, 150}, {0, 0}, {1280, 400}};
    for (const auto& size : sizes)
        EXPECT_THROW(ScaledPicture(blank(size.width, size.height)), std::invalid_argument) << size.width << "x" << size.height;
}

TEST(RecordingScreen, PicturesLookAlikeByTheirColoursNotTheirIndices) {
    IndexedImage first = blank(320, 200);
    first.palette[0] = {1, 2, 3};
    IndexedImage second = blank(320, 200);
    second.pixels.assign(second.pixels.size(), 7);
    second.palette[7] = {1, 2, 3};
    EXPECT_TRUE(ScaledPicture(first).looks_like(ScaledPicture(second)));
    // The same colours on the other mode's page still look alike.
    IndexedImage text = blank(host::frame_text_width, host::frame_text_height);
    text.palette[0] = {1, 2, 3};
    EXPECT_TRUE(ScaledPicture(first).looks_like(ScaledPicture(text)));
    second.pixels[static_cast<std::size_t>(199 * 320 + 319)] = 8;
    second.palette[8] = {1, 2, 4};
    EXPECT_FALSE(ScaledPicture(first).looks_like(ScaledPicture(second)));
}

}  // namespace
