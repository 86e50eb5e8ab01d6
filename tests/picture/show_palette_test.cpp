// The palette around a picture's own colours, entry by entry.
#include <gtest/gtest.h>

#include <array>

#include "picture/show_picture.h"

namespace picture = drowsmere::picture;

namespace {

using picture::Rgb6;

TEST(ShowPalette, PictureColoursFrom46ThenThirtyTwoStepsToWhite) {
    const std::array<Rgb6, 2> colours{Rgb6{4, 8, 12}, Rgb6{31, 15, 63}};
    const picture::Palette palette = picture::show_palette(colours);
    EXPECT_EQ(palette[46], colours[0]);
    EXPECT_EQ(palette[47], colours[1]);
    // The lightest colour's brightening: 32 entries, the last of them white,
    // each component climbing evenly from (31, 15, 63).
    EXPECT_EQ(palette[48 + 15], (Rgb6{47, 39, 63}));  // 16 of 32 steps: halfway
    EXPECT_EQ(palette[48 + 31], (Rgb6{63, 63, 63}));
    for (int i = 48; i < 48 + 31; ++i)
        EXPECT_LT(picture::lightness(palette[static_cast<std::size_t>(i)]),
                  picture::lightness(palette[static_cast<std::size_t>(i + 1)]))
            << i;
    for (int i = 48 + 32; i <= 253; ++i) EXPECT_EQ(palette[static_cast<std::size_t>(i)], (Rgb6{63, 63, 63})) << i;
    // Below: from black up towards the darkest colour; 254 and 255 as the show sets them.
    EXPECT_EQ(palette[0], (Rgb6{0, 0, 0}));
    EXPECT_EQ(palette[23], (Rgb6{2, 4, 6}));
    EXPECT_EQ(palette[254], (Rgb6{0, 0, 0}));
    EXPECT_EQ(palette[255], (Rgb6{63, 63, 63}));
}

TEST(ShowPalette, TakesOneToOneHundredSeventySixColours) {
    EXPECT_THROW(picture::show_palette({}), std::invalid_argument);
    const std::vector<Rgb6> too_many(177, Rgb6{1, 1, 1});
    EXPECT_THROW(picture::show_palette(too_many), std::invalid_argument);
    const std::vector<Rgb6> all(176, Rgb6{1, 1, 1});
    const picture::Palette palette = picture::show_palette(all);
    EXPECT_EQ(palette[221], (Rgb6{1, 1, 1}));
    EXPECT_EQ(palette[253], (Rgb6{63, 63, 63}));
}

}  // namespace
