// Every kind of PNG and JPEG a photo comes as, decoded to 8-bit sRGB.
#include <gtest/gtest.h>

#include <png.h>
#include <turbojpeg.h>

#include <array>
#include <vector>

#include "picture/picture_decode.h"
#include "support/sample_pictures.h"

namespace picture = drowsmere::picture;

namespace {

using testing_support::jpeg_bytes;
using testing_support::png_bytes;

void expect_pixel(const picture::RgbImage& image, int x, int y, int red, int green, int blue, int tolerance = 0) {
    const std::uint8_t* p = image.at(x, y);
    EXPECT_NEAR(p[0], red, tolerance) << x << "," << y;
    EXPECT_NEAR(p[1], green, tolerance) << x << "," << y;
    EXPECT_NEAR(p[2], blue, tolerance) << x << "," << y;
}

TEST(DecodePng, RgbGreyPaletteAndSixteenBitAllBecomeEightBitRgb) {
    const std::array<std::uint8_t, 6> rgb{10, 20, 30, 250, 128, 0};
    auto image = picture::decode_picture(png_bytes(2, 1, PNG_FORMAT_RGB, rgb.data()));
    ASSERT_EQ(image.width, 2);
    ASSERT_EQ(image.height, 1);
    expect_pixel(image, 0, 0, 10, 20, 30);
    expect_pixel(image, 1, 0, 250, 128, 0);

    const std::array<std::uint8_t, 2> grey{77, 200};
    image = picture::decode_picture(png_bytes(2, 1, PNG_FORMAT_GRAY, grey.data()));
    expect_pixel(image, 0, 0, 77, 77, 77);
    expect_pixel(image, 1, 0, 200, 200, 200);

    const std::array<std::uint8_t, 6> colours{0, 0, 0, 40, 220, 180};
    const std::array<std::uint8_t, 3> indexes{1, 0, 1};
    image = picture::decode_picture(png_bytes(3, 1, PNG_FORMAT_RGB_COLORMAP, indexes.data(), colours.data(), 2));
    expect_pixel(image, 0, 0, 40, 220, 180);
    expect_pixel(image, 1, 0, 0, 0, 0);

    // 16-bit linear light: full is white, none is black, 0.2158 is sRGB 128.
    const std::array<std::uint16_t, 6> deep{65535, 0, 14143, 0, 65535, 0};
    image = picture::decode_picture(png_bytes(2, 1, PNG_FORMAT_LINEAR_RGB, deep.data()));
    expect_pixel(image, 0, 0, 255, 0, 128, 1);
    expect_pixel(image, 1, 0, 0, 255, 0, 1);
}

TEST(DecodePng, AlphaIsCompositedOnBlack) {
    const std::array<std::uint8_t, 12> rgba{255, 0, 0, 0, 0, 200, 40, 255, 255, 255, 255, 128};
    const auto image = picture::decode_picture(png_bytes(3, 1, PNG_FORMAT_RGBA, rgba.data()));
    expect_pixel(image, 0, 0, 0, 0, 0);     // transparent: the black behind it
    expect_pixel(image, 1, 0, 0, 200, 40);  // opaque: itself
    const std::uint8_t* half = image.at(2, 0);
    EXPECT_GT(half[0], 100);  // half white over black: a middle gray
    EXPECT_LT(half[0], 210);
    EXPECT_EQ(half[0], half[1]);

    const std::array<std::uint8_t, 4> grey_alpha{90, 0, 90, 255};
    const auto grey = picture::decode_picture(png_bytes(2, 1, PNG_FORMAT_GA, grey_alpha.data()));
    expect_pixel(grey, 0, 0, 0, 0, 0);
    expect_pixel(grey, 1, 0, 90, 90, 90);
}

TEST(DecodeJpeg, ColourAndGreyJpegs) {
    const auto flat = testing_support::flat_picture(16, 16, 200, 30, 90);
    const auto colour = picture::decode_picture(jpeg_bytes(flat));
    ASSERT_EQ(colour.width, 16);
    expect_pixel(colour, 5, 5, 200, 30, 90, 3);

    const std::vector<std::uint8_t> grey(16 * 16, 140);
    const auto decoded = picture::decode_picture(jpeg_bytes(16, 16, TJPF_GRAY, TJSAMP_GRAY, grey.data()));
    expect_pixel(decoded, 7, 7, 140, 140, 140, 1);
}

TEST(DecodeLimits, ASizeBeyondTheLimitIsRefusedFromTheHeaderAlone) {
    // Claimed, not real: decoding them would need 30 GB and more.
    EXPECT_THROW(picture::decode_picture(testing_support::png_claiming(100000, 100000)), picture::BadPicture);
    EXPECT_THROW(picture::decode_picture(testing_support::jpeg_claiming(60000, 60000)), picture::BadPicture);
    // Each side and the total count separately.
    picture::DecodeLimits limits;
    EXPECT_THROW(picture::check_picture_size(limits.max_side + 1, 1, limits), picture::BadPicture);
    EXPECT_THROW(picture::check_picture_size(limits.max_side, limits.max_side, limits), picture::BadPicture);
    EXPECT_NO_THROW(picture::check_picture_size(8192, 8192, limits));
    EXPECT_NO_THROW(picture::check_picture_size(limits.max_side, 100, limits));
}

}  // namespace
