// Photos are turned upright by their EXIF orientation, as viewers show them.
#include <gtest/gtest.h>

#include <array>

#include "picture/photo_orientation.h"
#include "picture/picture_decode.h"
#include "support/sample_pictures.h"

namespace picture = drowsmere::picture;

namespace {

using Colour = std::array<std::uint8_t, 3>;
constexpr Colour red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255};

// Stored corners: top left red, top right green, bottom left blue, bottom right white.
picture::RgbImage quadrants(int width, int height) {
    picture::RgbImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2, bottom = y >= height / 2;
            const Colour c = bottom ? (right ? white : blue) : (right ? green : red);
            std::copy(c.begin(), c.end(), image.at(x, y));
        }
    return image;
}

Colour at(const picture::RgbImage& image, int x, int y) {
    const std::uint8_t* p = image.at(x, y);
    return {p[0], p[1], p[2]};
}

// Which stored corner each orientation shows at the top left and top right
// (EXIF: where the stored first row and first column are seen).
struct Case {
    int orientation;
    bool turned;
    Colour top_left, top_right;
};
constexpr Case cases[] = {
    {1, false, red, green}, {2, false, green, red},  {3, false, white, blue}, {4, false, blue, white},
    {5, true, red, blue},   {6, true, blue, red},    {7, true, white, green}, {8, true, green, white},
};

TEST(PhotoOrientation, EachOrientationShowsTheStoredCornersWhereTheCameraSawThem) {
    const picture::RgbImage stored = quadrants(6, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        const picture::RgbImage seen = picture::upright(stored, c.orientation);
        ASSERT_EQ(seen.width, c.turned ? 4 : 6);
        ASSERT_EQ(seen.height, c.turned ? 6 : 4);
        EXPECT_EQ(at(seen, 0, 0), c.top_left);
        EXPECT_EQ(at(seen, seen.width - 1, 0), c.top_right);
    }
}

TEST(PhotoOrientation, AJpegIsDecodedUprightByItsExifData) {
    const auto jpeg = testing_support::jpeg_bytes(quadrants(64, 32));
    EXPECT_EQ(picture::exif_orientation(jpeg), 1) << "no EXIF data: as stored";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        const auto file = testing_support::with_exif_orientation(jpeg, c.orientation);
        EXPECT_EQ(picture::exif_orientation(file), c.orientation);
        const picture::RgbImage seen = picture::decode_picture(file);
        ASSERT_EQ(seen.width, c.turned ? 32 : 64);
        ASSERT_EQ(seen.height, c.turned ? 64 : 32);
        const Colour tl = at(seen, 2, 2), tr = at(seen, seen.width - 3, 2);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(tl[static_cast<std::size_t>(k)], c.top_left[static_cast<std::size_t>(k)], 8);
            EXPECT_NEAR(tr[static_cast<std::size_t>(k)], c.top_right[static_cast<std::size_t>(k)], 8);
        }
    }
}

}  // namespace
