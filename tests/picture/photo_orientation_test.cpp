// Photos are turned upright by their EXIF orientation, as viewers show them.
#include <gtest/gtest.h>

#include <array>

#include "picture/photo_orientation.h"
#include "picture/picture_decode.h"
#include "support/hostile_pictures.h"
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

// What the camera stores for a scene it saw, by EXIF's own definition of
// each orientation: which side of the scene the stored first row shows, and
// which the stored first column shows.
enum class Side { top, bottom, left, right };
struct Stored {
    int orientation;
    Side first_row, first_column;
};
constexpr Stored stored_sides[] = {
    {1, Side::top, Side::left},   {2, Side::top, Side::right},    {3, Side::bottom, Side::right},
    {4, Side::bottom, Side::left}, {5, Side::left, Side::top},    {6, Side::right, Side::top},
    {7, Side::right, Side::bottom}, {8, Side::left, Side::bottom},
};

picture::RgbImage as_the_camera_stores(const picture::RgbImage& scene, const Stored& s) {
    const bool rows_are_columns = s.first_row == Side::left || s.first_row == Side::right;
    picture::RgbImage stored(rows_are_columns ? scene.height : scene.width,
                             rows_are_columns ? scene.width : scene.height);
    for (int row = 0; row < stored.height; ++row)
        for (int column = 0; column < stored.width; ++column) {
            int x, y;
            if (rows_are_columns) {
                x = s.first_row == Side::left ? row : scene.width - 1 - row;
                y = s.first_column == Side::top ? column : scene.height - 1 - column;
            } else {
                y = s.first_row == Side::top ? row : scene.height - 1 - row;
                x = s.first_column == Side::left ? column : scene.width - 1 - column;
            }
            std::copy_n(scene.at(x, y), 3, stored.at(column, row));
        }
    return stored;
}

TEST(PhotoOrientation, APngIsDecodedUprightByItsExifChunk) {
    // Every pixel its own colour, so any misplaced one shows.
    const picture::RgbImage scene = testing_support::gradient_picture(7, 5);
    for (const Stored& s : stored_sides) {
        SCOPED_TRACE(s.orientation);
        const picture::RgbImage stored = as_the_camera_stores(scene, s);
        const testing_support::Bytes exif = testing_support::png_chunk("eXIf", testing_support::exif_block(s.orientation));
        // Before the pixels, where it belongs, and after them, where some writers put it.
        for (const auto& file : {testing_support::png_of(stored, exif), testing_support::png_of(stored, {}, exif)}) {
            const picture::RgbImage seen = picture::decode_picture(file);
            ASSERT_EQ(seen.width, scene.width);
            ASSERT_EQ(seen.height, scene.height);
            EXPECT_EQ(seen.rgb, scene.rgb);
        }
    }
    // No eXIf chunk, or one libexif cannot read: as stored.
    EXPECT_EQ(picture::decode_picture(testing_support::png_of(scene)).rgb, scene.rgb);
    const std::uint8_t junk[] = {'M', 'M', 0, 42, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(picture::decode_picture(testing_support::png_of(scene, testing_support::png_chunk("eXIf", junk))).rgb,
              scene.rgb);
}

}  // namespace
