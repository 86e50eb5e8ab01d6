/*
 * Checks how an indexed picture is fitted to the screen of a recording. A ScaledPicture is built
 * from an image and a RecordingScreen, then asked for the true colour at a point, for a palette
 * index at a point, or for the indices of the whole screen. A blended point has no index of its
 * own, so the index calls are handed a NearestColour made from the same palette. The tests paint
 * patterns whose value reveals the source pixel, then compare points with values worked out by
 * hand or by a slower search.
 */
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

// Gives a picture filled with index 0, stored row by row without padding. The palette is left for
// the test to fill in, and a size of 0 by 0 gives an empty pixel list, which the refusal test
// uses.
IndexedImage blank(int width, int height) {
    IndexedImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<std::size_t>(width * height), 0);
    return image;
}

// A 4:3 screen of square pixels, so the picture fills it with no bars. Its 480 rows are not a
// whole multiple of 200 lines, which is what makes blended rows appear.
const host::RecordingScreen canvas = host::square_pixel_screen(640, 480);

TEST(RgbaPixels, EachIndexBecomesItsColourInRedGreenBlueOrderAndOpaque) {
    IndexedImage image = blank(3, 1);
    image.palette[0] = {10, 20, 30};
    image.palette[1] = {255, 0, 128};
    image.palette[2] = {0, 0, 0};
    // Out of palette order, so copying the palette straight through would fail.
    image.pixels = {1, 0, 2};
    std::vector<std::uint8_t> rgba(7, 99);  // a size of its own, replaced
    host::rgba_pixels(image, rgba);
    const std::vector<std::uint8_t> expected = {255, 0, 128, 255, 10, 20, 30, 255, 0, 0, 0, 255};
    EXPECT_EQ(rgba, expected);
}

TEST(RecordingScreen, OnTheMonitorsOwnPixelsMode13hHasEveryPixelDoubledBothWays) {
    IndexedImage image = blank(320, 200);
    // Neighbours differ by 1 across and 3 down, so being one pixel off shows up. Values wrap at
    // 256: point (17, 123) holds 17 + 369 = 386, stored as 130, and must appear at columns 34-35
    // of rows 246-247.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) image.pixels[static_cast<std::size_t>(y * 320 + x)] = static_cast<std::uint8_t>(x + 3 * y);
    const ScaledPicture picture(image, host::monitor_pixel_screen());
    // The palette is not filled in here, so the indices must come from the picture itself and not
    // from a search by colour.
    host::NearestColour nearest(image.palette);
    ASSERT_EQ(picture.width(), 640);
    ASSERT_EQ(picture.height(), 400);
    const struct {
        int x, y;
    } points[] = {{0, 0}, {1, 0}, {319, 0}, {0, 199}, {319, 199}, {160, 100}, {17, 123}};
    for (const auto& p : points)
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx)
                EXPECT_EQ(picture.index_at(2 * p.x + dx, 2 * p.y + dy, nearest), static_cast<std::uint8_t>(p.x + 3 * p.y))
                    << p.x << "," << p.y << " +" << dx << "," << dy;
}

TEST(RecordingScreen, BelowSevenHundredAndTwentyAcrossTheTextPageKeepsTheEightLeftDotsOfEachCell) {
    IndexedImage image = blank(host::frame_text_width, host::frame_text_height);
    // Each dot holds its column within the cell: 8 marks the ninth.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.pixels[static_cast<std::size_t>(y * image.width + x)] = static_cast<std::uint8_t>(x % 9);
    // Dropping the ninth dot makes 80 cells of 8 dots fill 640 columns exactly, with no blending
    // across. Column 8 therefore shows the first dot of the second cell, which is dot 9 of the
    // page.
    for (const host::RecordingScreen& screen : {host::monitor_pixel_screen(), canvas}) {
        const ScaledPicture picture(image, screen);
        host::NearestColour nearest(image.palette);
        for (int y : {0, 199, screen.height - 1})
            for (int x = 0; x < 640; ++x) ASSERT_EQ(picture.index_at(x, y, nearest), x % 8) << x << "," << y;
    }
}

TEST(RecordingScreen, FromSevenHundredAndTwentyAcrossTheTextPageKeepsItsNineDotCells) {
    IndexedImage image = blank(host::frame_text_width, host::frame_text_height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.pixels[static_cast<std::size_t>(y * image.width + x)] = static_cast<std::uint8_t>(x % 9);
    // 1440 is the 720 dots doubled: two columns each, the ninth too.
    const ScaledPicture picture(image, host::square_pixel_screen(1440, 1080));
    host::NearestColour nearest(image.palette);
    // Column 17 is dot 8, the ninth of the first cell; column 18 is dot 9, where the next cell
    // starts again at 0.
    for (int y : {0, 540, 1079})
        for (int x = 0; x < 1440; ++x) ASSERT_EQ(picture.index_at(x, y, nearest), x / 2 % 9) << x << "," << y;
}

// 200 lines onto 480: repeated 3 times (600), then filtered to 480, so area
// row i samples the repeated picture at 1.25 i + 0.125. Worked out by hand:
// rows 0-1 line 0; row 2 at 2.625, between repeated rows 2 and 3 (lines 0
// and 1), 0.625 of the way (160/256); row 3 line 1; row 4 at 5.125, lines 1
// and 2 by 32/256; rows 5-6 line 2; row 7 at 8.875, lines 2 and 3 by
// 224/256; row 8 line 3. Across, 640 is 320 doubled.
TEST(RecordingScreen, OnTheFourByThreeCanvasRowsArePlainOrOneBlendOfTheirNeighbours) {
    // Each line has a single colour and the four colours repeat down the page, so whatever changes
    // between rows comes from the vertical scaling alone.
    IndexedImage image = blank(320, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) image.pixels[static_cast<std::size_t>(y * 320 + x)] = static_cast<std::uint8_t>(y % 4);
    image.palette[0] = {0, 0, 0};
    image.palette[1] = {200, 100, 40};
    image.palette[2] = {40, 80, 160};
    image.palette[3] = {255, 255, 255};
    const ScaledPicture picture(image, canvas);
    ASSERT_EQ(picture.width(), 640);
    ASSERT_EQ(picture.height(), 480);
    const struct {
        int row;
        Rgb8 colour;
    } rows[] = {
        {0, {0, 0, 0}},
        {1, {0, 0, 0}},
        // (0 * 96 + 200 * 160) / 256, (100 * 160) / 256, (40 * 160) / 256, rounded down.
        {2, {125, 62, 25}},
        {3, {200, 100, 40}},
        // (200 * 224 + 40 * 32) / 256, (100 * 224 + 80 * 32) / 256, (40 * 224 + 160 * 32) / 256.
        {4, {180, 97, 55}},
        {5, {40, 80, 160}},
        {6, {40, 80, 160}},
        // (40 * 32 + 255 * 224) / 256, (80 * 32 + 255 * 224) / 256, (160 * 32 + 255 * 224) / 256.
        {7, {228, 233, 243}},
        {8, {255, 255, 255}},
        // Every 12 rows (5 lines) the same taps: row 14 blends lines 5 and 6
        // (1 and 2) by 160/256: (200 * 96 + 40 * 160) / 256, (100 * 96 + 80 * 160) / 256,
        // (40 * 96 + 160 * 160) / 256. The last row is line 199 (3).
        {12 + 2, {100, 87, 115}},
        {479, {255, 255, 255}},
    };
    for (const auto& r : rows)
        for (int x : {0, 1, 333, 639}) {
            // colour_at gives the blend itself, before any matching to the palette, so the
            // expected colours need not be palette entries.
            const Rgb8 got = picture.colour_at(x, r.row);
            // The cast to int makes the channels print as numbers; a stream would write 8-bit
            // values as characters.
            EXPECT_EQ(got, r.colour) << "row " << r.row << " column " << x << ": " << int{got.red} << ","
                                     << int{got.green} << "," << int{got.blue};
        }
}

TEST(RecordingScreen, ABlendIsShownByThePalettesNearestColourAPlainPixelByItsOwnIndex) {
    IndexedImage image = blank(320, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) image.pixels[static_cast<std::size_t>(y * 320 + x)] = y == 0 ? 5 : 1;
    image.palette[1] = {200, 100, 40};
    image.palette[5] = {0, 0, 0};
    image.palette[9] = {120, 60, 30};  // near row 2's blend, 125,62,25
    image.palette[0] = {0, 0, 0};      // the same black as 5
    const ScaledPicture picture(image, canvas);
    host::NearestColour nearest(image.palette);
    EXPECT_EQ(picture.index_at(10, 0, nearest), 5) << "plain: the picture's own index, not an equal colour's";
    // Entry 9 is at a squared distance of 25 + 4 + 25 = 54 from the blend. The two colours it was
    // mixed from are much farther: 7294 for entry 1 and 20094 for black.
    EXPECT_EQ(picture.index_at(10, 2, nearest), 9);
    EXPECT_EQ(picture.index_at(10, 3, nearest), 1);
}

// The search that skips colours by their red alone finds what trying every
// entry finds, ties to the lowest index included.
TEST(NearestColour, FindsWhatTryingEveryEntryFinds) {
    // A fixed seed makes a failure repeat exactly. The arithmetic is unsigned, so its overflow
    // wraps by definition, and braced lists call next() from left to right.
    std::uint32_t seed = 99;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, static_cast<std::uint8_t>(seed >> 16); };
    std::array<Rgb8, 256> palette{};
    // The mask leaves 16 possible reds for 256 entries, so many candidates cannot be told apart by
    // red.
    for (auto& c : palette) c = {static_cast<std::uint8_t>(next() & 0xF0), next(), next()};  // many equal reds
    palette[77] = palette[12];  // an exact tie
    host::NearestColour nearest(palette);
    int wrong = 0;
    for (int i = 0; i < 5000; ++i) {
        // The first colour asked for is the duplicated one, so the tie between entries 12 and 77
        // is sure to be tried.
        const Rgb8 colour = i == 0 ? palette[12] : Rgb8{next(), next(), next()};
        // Above the greatest possible squared distance, 3 * 255 * 255 = 195075, so the first entry
        // is always taken.
        int best = 1 << 30, best_index = -1;
        for (int k = 0; k < 256; ++k) {
            const auto& c = palette[static_cast<std::size_t>(k)];
            const int r = c.red - colour.red, g = c.green - colour.green, b = c.blue - colour.blue;
            // Strictly less, so an equal distance keeps the lower index, the tie rule index_of has
            // to match.
            if (r * r + g * g + b * b < best) best = r * r + g * g + b * b, best_index = k;
        }
        if (nearest.index_of(colour) != best_index) ++wrong;
        if (nearest.index_of(colour) != best_index) ++wrong;  // and again, from what it knows
    }
    EXPECT_EQ(wrong, 0);
    // Asked again after thousands of other colours, the tie must still go to the lower index.
    EXPECT_EQ(nearest.index_of(palette[12]), 12);
}

// The whole screen's indices at once, as a GIF takes them, take the short
// ways (plain points, runs of one colour): each is still what index_at says.
TEST(RecordingScreen, TheWholeScreensIndicesAreEachPointsIndex) {
    std::uint32_t seed = 4242;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, static_cast<std::uint8_t>(seed >> 16); };
    // The 700 by 500 screen is wider than 4:3, so its bars are compared too, and neither direction
    // is a whole multiple of the mode 13h picture.
    for (const host::RecordingScreen& screen : {canvas, host::square_pixel_screen(700, 500), host::monitor_pixel_screen()}) {
        for (const auto& [width, height] : {std::pair{320, 200}, std::pair{host::frame_text_width, host::frame_text_height}}) {
            IndexedImage image = blank(width, height);
            for (auto& p : image.pixels) p = next() & 0x1F;  // runs of equal colours now and then
            for (auto& c : image.palette) c = {next(), next(), next()};
            const ScaledPicture picture(image, screen);
            // Two separate searchers, so answers remembered during the whole-screen pass cannot
            // influence the point-by-point check.
            host::NearestColour nearest(image.palette), alone(image.palette);
            const std::vector<std::uint8_t> indices = picture.indices(nearest);
            // ASSERT, because the loops below index the list by y * width + x and would run past
            // the end of a short one.
            ASSERT_EQ(indices.size(), static_cast<std::size_t>(screen.width * screen.height));
            int wrong = 0;
            for (int y = 0; y < screen.height; ++y)
                for (int x = 0; x < screen.width; ++x)
                    if (indices[static_cast<std::size_t>(y * screen.width + x)] != picture.index_at(x, y, alone)) ++wrong;
            EXPECT_EQ(wrong, 0) << screen.width << "x" << screen.height << " from " << width << "x" << height;
        }
    }
}

TEST(RecordingScreen, AScreenOfAnotherShapeHasThePictureOnItsCentredFourByThreeAreaAndBlackBars) {
    IndexedImage image = blank(320, 200);
    image.pixels.assign(image.pixels.size(), 1);
    image.palette[1] = {10, 200, 30};
    // The area is the largest 4:3 one that fits, not limited to whole scales as letterbox is. At
    // 1920x1080 it is 1440 wide, leaving (1920 - 1440) / 2 = 240 on each side; at 640x600 it is
    // 480 high, leaving 60 above and below.
    const struct {
        int width, height;
        int first_x, first_y;  // the area's top left
    } cases[] = {{800, 480, 80, 0}, {640, 600, 0, 60}, {1920, 1080, 240, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const ScaledPicture picture(image, host::square_pixel_screen(c.width, c.height));
        EXPECT_EQ(picture.colour_at(c.first_x, c.first_y), (Rgb8{10, 200, 30}));
        EXPECT_EQ(picture.colour_at(c.width - 1 - c.first_x, c.height - 1 - c.first_y), (Rgb8{10, 200, 30}));
        // Without this condition a screen with no side bars would be read at column -1. With bars,
        // the two points are the nearest ones outside the area: columns 79 and 720 at 800x480.
        if (c.first_x > 0) {
            EXPECT_EQ(picture.colour_at(c.first_x - 1, c.height / 2), (Rgb8{0, 0, 0}));
            EXPECT_EQ(picture.colour_at(c.width - c.first_x, c.height / 2), (Rgb8{0, 0, 0}));
        }
        if (c.first_y > 0) {
            EXPECT_EQ(picture.colour_at(c.width / 2, c.first_y - 1), (Rgb8{0, 0, 0}));
            EXPECT_EQ(picture.colour_at(c.width / 2, c.height - c.first_y), (Rgb8{0, 0, 0}));
        }
    }
}

// The constructor itself refuses, whether the picture or the screen is the one without a size.
TEST(RecordingScreen, AnEmptyPictureIsRefused) {
    EXPECT_THROW(ScaledPicture(blank(0, 0), canvas), std::invalid_argument);
    EXPECT_THROW(ScaledPicture(blank(320, 200), host::RecordingScreen{0, 0, {}, false}), std::invalid_argument);
}

TEST(RecordingScreen, PicturesLookAlikeByTheirColoursNotTheirIndices) {
    for (const host::RecordingScreen& screen : {host::monitor_pixel_screen(), canvas}) {
        IndexedImage first = blank(320, 200);
        first.palette[0] = {1, 2, 3};
        IndexedImage second = blank(320, 200);
        // Both pictures show one colour but share no index, so comparing indices would call them
        // different.
        second.pixels.assign(second.pixels.size(), 7);
        second.palette[7] = {1, 2, 3};
        EXPECT_TRUE(ScaledPicture(first, screen).looks_like(ScaledPicture(second, screen)));
        // The same colours on the other mode's page still look alike.
        IndexedImage text = blank(host::frame_text_width, host::frame_text_height);
        text.palette[0] = {1, 2, 3};
        EXPECT_TRUE(ScaledPicture(first, screen).looks_like(ScaledPicture(text, screen)));
        // The smallest change there can be: the bottom right pixel, one step of blue. A comparison
        // that stopped early or allowed a tolerance would miss it.
        second.pixels[static_cast<std::size_t>(199 * 320 + 319)] = 8;
        second.palette[8] = {1, 2, 4};
        EXPECT_FALSE(ScaledPicture(first, screen).looks_like(ScaledPicture(second, screen)));
    }
}

}  // namespace
