// Every kind of PNG and JPEG a photo comes as, decoded to 8-bit sRGB.
#include <gtest/gtest.h>

#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "picture/picture_decode.h"
#include "support/hostile_pictures.h"
#include "support/sample_pictures.h"

namespace picture = drowsmere::picture;

namespace {

using testing_support::Bytes;
using testing_support::jpeg_bytes;
using testing_support::noisy_grey;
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

// The message of the BadPicture that decoding `bytes` throws; empty if none.
std::string refusal(const Bytes& bytes, const picture::DecodeLimits& limits = {}) {
    try {
        picture::decode_picture(bytes, limits);
    } catch (const picture::BadPicture& error) {
        return error.what();
    }
    return {};
}

void expect_same_pixels(const picture::RgbImage& seen, const picture::RgbImage& expected, int tolerance = 0) {
    ASSERT_EQ(seen.width, expected.width);
    ASSERT_EQ(seen.height, expected.height);
    int worst = 0;
    for (std::size_t i = 0; i < seen.rgb.size(); ++i) worst = std::max(worst, std::abs(seen.rgb[i] - expected.rgb[i]));
    EXPECT_LE(worst, tolerance);
}

TEST(DecodePng, InterlacedAndTransparentPalettePngs) {
    const picture::RgbImage stored = testing_support::gradient_picture(13, 11);  // every pass, some partial
    expect_same_pixels(picture::decode_picture(testing_support::interlaced_png_of(stored)), stored);

    const std::array<std::uint8_t, 12> colours{255, 255, 255, 0, 10, 200, 30, 255, 0, 0, 255, 128};
    const std::array<std::uint8_t, 3> indexes{0, 1, 2};
    const auto image = picture::decode_picture(
        png_bytes(3, 1, PNG_FORMAT_RGBA_COLORMAP, indexes.data(), colours.data(), 3));
    expect_pixel(image, 0, 0, 0, 0, 0);      // a transparent entry: black
    expect_pixel(image, 1, 0, 10, 200, 30);  // an opaque one: itself
    const std::uint8_t* half = image.at(2, 0);  // half-transparent blue: dimmer, no other hue
    EXPECT_EQ(half[0], 0);
    EXPECT_EQ(half[1], 0);
    EXPECT_GT(half[2], 60);
    EXPECT_LT(half[2], 230);
}

TEST(DecodePng, LowAndHighBitDepthsWithoutGammaAreTakenAsSrgb) {
    // One bit a pixel, rows padded to a byte: 1011 then 0100.
    const std::uint8_t bits[] = {0, 0b1011'0000, 0, 0b0100'0000};
    const auto one_bit = picture::decode_picture(testing_support::png_of_scanlines(4, 2, {1, 0, false}, bits));
    for (int x = 0; x < 4; ++x) {
        expect_pixel(one_bit, x, 0, x == 1 ? 0 : 255, x == 1 ? 0 : 255, x == 1 ? 0 : 255);
        expect_pixel(one_bit, x, 1, x == 1 ? 255 : 0, x == 1 ? 255 : 0, x == 1 ? 255 : 0);
    }
    // 16 bits with no gAMA chunk: the same encoding as 8 (browsers show
    // them so), not linear light. 0x8080 is 8-bit 128.
    const std::uint8_t deep[] = {0, 0x80, 0x80, 0xFF, 0xFF, 0x00, 0x00};
    const auto sixteen = picture::decode_picture(testing_support::png_of_scanlines(3, 1, {16, 0, false}, deep));
    expect_pixel(sixteen, 0, 0, 128, 128, 128, 1);
    expect_pixel(sixteen, 1, 0, 255, 255, 255);
    expect_pixel(sixteen, 2, 0, 0, 0, 0);
}

TEST(DecodePng, AChunkClaimingMoreThanTheFileHoldsIsRefusedAsDamaged) {
    // The decoder would take memory for the claimed length before finding
    // the file too short: 2 GiB for a file of 140 bytes.
    for (const char* type : {"tEXt", "zTXt", "iTXt", "sPLT", "pCAL", "sCAL", "iCCP", "eXIf", "IDAT", "prVt"})
        for (const std::uint32_t claimed : {0x7fffffffu, 0x10000000u}) {
            SCOPED_TRACE(std::string(type) + " " + std::to_string(claimed));
            const std::string said = refusal(testing_support::png_claiming_chunk(type, claimed));
            EXPECT_NE(said.find("damaged or truncated PNG"), std::string::npos) << said;
            EXPECT_NE(said.find(type), std::string::npos) << said;
            EXPECT_NE(said.find(std::to_string(claimed)), std::string::npos) << said;
            EXPECT_EQ(said.find('\n'), std::string::npos) << said;
        }

    // After the pixels too, where an eXIf chunk would still be read.
    const picture::RgbImage small = testing_support::flat_picture(4, 4, 1, 2, 3);
    Bytes late = testing_support::png_of(small);
    late.resize(late.size() - 12);  // IEND
    const std::uint8_t lie[] = {0x7f, 0xff, 0xff, 0xff, 'e', 'X', 'I', 'f', 'M', 'M', 0, 42};
    late.insert(late.end(), std::begin(lie), std::end(lie));
    const std::string said = refusal(late);
    EXPECT_NE(said.find("the eXIf chunk claims 2147483647"), std::string::npos) << said;

    // A name of other bytes than letters is not repeated on the terminal.
    Bytes control = testing_support::png_claiming_chunk("tEXt", 0x7fffffff);
    control[37] = '\x1b';
    const std::string named = refusal(control);
    EXPECT_NE(named.find("(a chunk claims 2147483647"), std::string::npos) << named;
    EXPECT_EQ(named.find('\x1b'), std::string::npos) << named;
}

TEST(DecodePng, MetadataTooLargeToKeepIsSkippedAndThePictureKept) {
    const picture::RgbImage stored = testing_support::gradient_picture(24, 16);
    // zTXt, iTXt and iCCP hold zlib data: each of these inflates to 16 MiB.
    const Bytes zeros = testing_support::deflated_zeros(16u << 20);
    const auto with_prefix = [&](std::string_view prefix, std::size_t prefix_size) {
        // Sized once and copied into: gcc 12 takes an insert past a short
        // vector's end for a copy out of its bounds (-Warray-bounds).
        Bytes data(prefix_size + zeros.size());
        const auto after_prefix = std::copy_n(prefix.begin(), prefix_size, data.begin());
        std::copy(zeros.begin(), zeros.end(), after_prefix);
        return data;
    };
    const Bytes text(5u << 20, 'x');
    Bytes exif = testing_support::exif_block(6);  // would turn the picture if it were read
    exif.resize(exif.size() + (5u << 20), 0);
    struct Case {
        const char* type;
        Bytes data;
    };
    const Case cases[] = {
        {"zTXt", with_prefix(std::string_view("Comment\0\0", 9), 9)},
        {"iTXt", with_prefix(std::string_view("Comment\0\x01\0\0\0", 12), 12)},
        {"iCCP", with_prefix(std::string_view("profile\0\0", 9), 9)},
        {"tEXt", text},
        {"eXIf", exif},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const Bytes chunk = testing_support::png_chunk(c.type, c.data);
        expect_same_pixels(picture::decode_picture(testing_support::png_of(stored, chunk)), stored);
        expect_same_pixels(picture::decode_picture(testing_support::png_of(stored, {}, chunk)), stored);
    }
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

TEST(DecodeJpeg, ALargePhotoIsDecodedSmallerAsItIsSeenUpright) {
    // 2600x1950 holds four times the screen (a 1280 x 960 part) at 4/8
    // (1300x975); held sideways it is 1950 wide, 975 at 4/8, and is decoded
    // whole (1950x2600 upright).
    const auto flat = testing_support::flat_picture(2600, 1950, 200, 30, 90);
    const Bytes file = jpeg_bytes(flat);
    struct Case {
        int orientation, width, height;
    };
    for (const Case& c : {Case{1, 1300, 975}, Case{3, 1300, 975}, Case{6, 1950, 2600}, Case{8, 1950, 2600}}) {
        SCOPED_TRACE(c.orientation);
        const auto decoded = picture::decode_picture(testing_support::with_exif_orientation(file, c.orientation));
        ASSERT_EQ(decoded.width, c.width);
        ASSERT_EQ(decoded.height, c.height);
        expect_pixel(decoded, c.width / 2, c.height / 2, 200, 30, 90, 3);
        expect_pixel(decoded, c.width - 1, c.height - 1, 200, 30, 90, 3);
    }
}

TEST(DecodeJpeg, AFileThatEndsEarlyIsTruncated) {
    const Bytes whole = jpeg_bytes(testing_support::gradient_picture(64, 48));
    const std::vector<Bytes> cut = {
        {0xFF, 0xD8, 0xFF},
        {0xFF, 0xD8, 0xFF, 0xE0},
        Bytes(whole.begin(), whole.begin() + 40),                                           // in the tables
        Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2)),  // in the pixels
    };
    for (const Bytes& bytes : cut) {
        SCOPED_TRACE(bytes.size());
        const std::string said = refusal(bytes);
        EXPECT_NE(said.find("truncated JPEG"), std::string::npos) << said;
    }
}

TEST(DecodeJpeg, AProgressiveJpegIsReadUpToTheLimitOfScans) {
    constexpr int width = 40, height = 24;
    const std::vector<std::uint8_t> grey = noisy_grey(width, height);
    const picture::RgbImage baseline = picture::decode_picture(testing_support::baseline_grey_jpeg(width, height, grey));
    picture::DecodeLimits few;
    few.max_scans = 8;
    struct Case {
        int scans;
        picture::DecodeLimits limits;
        bool taken;
    };
    const picture::DecodeLimits usual;
    const Case cases[] = {
        {6, usual, true},  // libjpeg's own progression for grey
        {usual.max_scans, usual, true},
        {usual.max_scans + 1, usual, false},
        {499, usual, false},
        {501, usual, false},
        {8, few, true},
        {9, few, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scans);
        const Bytes file = testing_support::progressive_grey_jpeg(width, height, grey, c.scans);
        if (c.taken) {
            // The same picture as the baseline file at the same quality.
            expect_same_pixels(picture::decode_picture(file, c.limits), baseline, 3);
            continue;
        }
        const std::string said = refusal(file, c.limits);
        EXPECT_NE(said.find("more than " + std::to_string(c.limits.max_scans) + " scans"), std::string::npos) << said;
    }
    // Photos as encoders save them progressive: colour, ten scans.
    const picture::RgbImage photo = testing_support::gradient_picture(48, 32);
    expect_same_pixels(picture::decode_picture(testing_support::colour_jpeg(photo, testing_support::JpegScans::progressive)),
                       photo, 12);
}

TEST(DecodeJpeg, AScanBeyondTheLimitIsRefusedBeforeItsDataIsRead) {
    // The file ends right after the header of its first scan too many: a
    // decoder that read the scan before counting it would find it truncated.
    const picture::DecodeLimits limits;
    const std::vector<std::uint8_t> grey = noisy_grey(32, 32);
    const Bytes file = testing_support::progressive_grey_jpeg(32, 32, grey, limits.max_scans + 5);
    int seen = 0;
    for (std::size_t i = 0; i + 3 < file.size(); ++i) {
        if (file[i] != 0xFF || file[i + 1] != 0xDA || ++seen <= limits.max_scans) continue;
        const std::size_t header = 2 + (static_cast<std::size_t>(file[i + 2]) << 8 | file[i + 3]);
        const std::string said = refusal(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(i + header)));
        EXPECT_NE(said.find("scans"), std::string::npos) << said;
        return;
    }
    FAIL() << "the file has only " << seen << " scans";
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
