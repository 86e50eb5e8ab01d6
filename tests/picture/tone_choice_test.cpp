// The tone a photo gets for the show when none is asked for: colour where
// its hues hold through the brightening, its own tone where they drift.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "picture/convert_picture.h"
#include "picture/input_file.h"
#include "picture/tone_choice.h"
#include "support/sample_pictures.h"

namespace picture = drowsmere::picture;

namespace {

using picture::Tone;

// CIE a*b* of sRGB's primaries (D65), as published for the colour space:
// red (80.09, 67.20), blue (79.19, -107.86); any gray is (0, 0).
constexpr double gray_to_red = 104.55;   // hypot(80.09, 67.20)
constexpr double gray_to_blue = 133.81;  // hypot(79.19, 107.86)

TEST(HueDrift, IsTheMeanHueDistanceOfTheBrightenedRowsOnly) {
    picture::ShowPicture shown;
    shown.palette.fill(picture::Rgb6{32, 32, 32});
    shown.palette[50] = {63, 0, 0};   // 4 steps above 46
    shown.palette[104] = {0, 0, 63};  // 4 steps above 100
    shown.palette[154] = {63, 0, 0};  // 4 steps above 150, whose rows are never brightened
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            shown.pixels[static_cast<std::size_t>(y * 320 + x)] = y < 70 ? 46 : y < 140 ? 100 : 150;
    EXPECT_NEAR(picture::hue_drift(shown), (gray_to_red + gray_to_blue) / 2, 0.1);
    EXPECT_NEAR(picture::hue_drift(shown, 1), 0.0, 1e-6) << "one step up, every entry is the same gray";
}

picture::RgbImage halves(std::array<std::uint8_t, 3> left, std::array<std::uint8_t, 3> right) {
    picture::RgbImage image(320, 240);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            std::copy(x < 160 ? left.begin() : right.begin(), x < 160 ? left.end() : right.end(), image.at(x, y));
    return image;
}

picture::RgbImage gray_ramp() {
    picture::RgbImage image(320, 240);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const auto v = static_cast<std::uint8_t>(x * 255 / 319);
            std::fill_n(image.at(x, y), 3, v);
        }
    return image;
}

struct ChoiceCase {
    std::string name;
    picture::RgbImage photo;
    Tone chosen;
    double least_drift, most_drift;
};

TEST(ToneChoice, ColourUnlessItsHuesDriftThenOwn) {
    const ChoiceCase cases[] = {
        // Two colours, a red and a green: the darker is entry 46, the
        // lighter 47, and the climb to white starts above it. Four steps up,
        // the red's pixels show the green (whitened by 3/32), about 100
        // a*b* away; the green's its own whitened by 4/32. Half the pixels
        // drift about 100: a mean far above the limit.
        {"red_and_green", halves({200, 30, 30}, {30, 130, 30}), Tone::own, 30, 200},
        // Grays only: every entry is a gray, give or take one DAC step of a
        // component (about 2 in a*b*), and so is the climb to white.
        {"gray_ramp", gray_ramp(), Tone::colour, 0, 3},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const picture::RgbImage fitted = picture::fit_to_screen(c.photo, picture::Fit::crop);
        const picture::ChosenTone chosen = picture::choose_show_tone(fitted, true);
        EXPECT_EQ(chosen.choice.tone, c.chosen);
        EXPECT_GE(chosen.choice.colour_drift, c.least_drift);
        EXPECT_LE(chosen.choice.colour_drift, c.most_drift);
        // The picture is that tone's, exactly as asked for by name.
        picture::ConvertOptions asked;
        asked.tone = c.chosen;
        const picture::ShowPicture named = picture::quantize_for_show(fitted, asked);
        EXPECT_EQ(chosen.picture.pixels, named.pixels);
        EXPECT_EQ(chosen.picture.palette, named.palette);
        // Colour's drift is what hue_drift says of colour's picture.
        picture::ConvertOptions colour;
        EXPECT_DOUBLE_EQ(chosen.choice.colour_drift, picture::hue_drift(picture::quantize_for_show(fitted, colour)));
    }
}

TEST(ToneChoice, TheOwnToneDriftsNoMoreThanTheLimit) {
    // What the rule falls back on must itself hold: on a real photo whose
    // colours drift, the own tone's hues stay within the limit.
    const auto file = picture::read_input_file(testing_support::test_photo("coffee.png"));
    picture::ConvertOptions own;
    own.tone = Tone::own;
    picture::ConvertOptions colour;
    EXPECT_LE(picture::hue_drift(picture::convert_picture(file, own)), picture::most_colour_drift);
    EXPECT_GT(picture::hue_drift(picture::convert_picture(file, colour)), picture::most_colour_drift);
}

}  // namespace
