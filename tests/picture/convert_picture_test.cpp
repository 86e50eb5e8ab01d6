// Pictures converted for the show, read back by the show's own PCX reader on
// the virtual PC: the pixels keep to the indexes the show leaves alone, the
// palette climbs from dark to light, and the file holds exactly what the
// converter chose.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>

#include "picture/convert_picture.h"
#include "picture/input_file.h"
#include "support/guest_run.h"
#include "support/sample_pictures.h"
#include "toolkit/picture.h"
#include "tools/pcx/pcx_writer.h"

namespace picture = drowsmere::picture;

namespace {

using picture::ConvertOptions;
using picture::Fit;
using picture::Tone;
using testing_support::GuestMachine;
using testing_support::TempDir;

struct ReadBack {
    std::vector<std::uint8_t> pixels;
    std::array<drowsmere::DacColour, 256> palette{};
    pc::Palette dac{};
};

ReadBack read_through_the_show(const std::vector<std::uint8_t>& file) {
    TempDir dir;
    dir.write("eye.dat", file);
    pc::MachineConfig config;
    config.current_directory = dir.path();
    GuestMachine guest(config);
    ReadBack out;
    guest.run([&] {
        drowsmere::Picture picture{};
        drowsmere::picture_alloc(&picture);
        drowsmere::load_pcx("eye.dat", &picture, true);
        out.pixels.assign(picture.pixels, picture.pixels + drowsmere::picture_pixel_count);
        std::copy(std::begin(picture.palette), std::end(picture.palette), out.palette.begin());
        drowsmere::picture_free(&picture);
    });
    out.dac = guest.machine.video().dac().entries();
    return out;
}

// PSNR of the picture as the VGA shows it against `reference` (320x200).
double shown_psnr(const picture::ShowPicture& shown, const picture::RgbImage& reference) {
    double squared = 0;
    for (std::size_t i = 0; i < shown.pixels.size(); ++i) {
        const picture::Rgb6& c = shown.palette[shown.pixels[i]];
        const std::uint8_t seen[3] = {drowsmere::tools::expand_dac_component(c.red),
                                      drowsmere::tools::expand_dac_component(c.green),
                                      drowsmere::tools::expand_dac_component(c.blue)};
        for (int k = 0; k < 3; ++k) {
            const double d = seen[k] - reference.rgb[i * 3 + static_cast<std::size_t>(k)];
            squared += d * d;
        }
    }
    const double mse = squared / (3.0 * static_cast<double>(shown.pixels.size()));
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

struct Case {
    std::string name;
    std::vector<std::uint8_t> file;
    ConvertOptions options;
    // The least PSNR against the picture resized (0: not judged; a flat
    // colour is judged exactly instead). 6-bit colours and 176 of them give
    // photos well above 30 dB.
    double least_psnr;
};

std::vector<Case> cases() {
    using testing_support::flat_picture;
    using testing_support::gradient_picture;
    const auto photo = picture::read_input_file(testing_support::test_photo("chelsea.png"));
    const auto gradient = testing_support::png_bytes(gradient_picture(640, 480));
    const auto flat = testing_support::png_bytes(flat_picture(300, 200, 200, 30, 90));
    auto with = [](Fit fit, bool dither, Tone tone) {
        ConvertOptions o;
        o.fit = fit;
        o.dither = dither;
        o.tone = tone;
        return o;
    };
    return {
        {"gradient", gradient, with(Fit::crop, true, Tone::colour), 30},
        {"gradient_undithered", gradient, with(Fit::crop, false, Tone::colour), 30},
        {"gradient_padded", testing_support::png_bytes(gradient_picture(900, 300)), with(Fit::pad, true, Tone::colour), 0},
        {"flat", flat, with(Fit::crop, true, Tone::colour), 0},
        {"flat_sepia", flat, with(Fit::crop, true, Tone::sepia), 0},
        {"photo", photo, with(Fit::crop, true, Tone::colour), 33},
        {"photo_undithered", photo, with(Fit::crop, false, Tone::colour), 33},
        {"photo_padded", photo, with(Fit::pad, true, Tone::colour), 0},
        {"photo_gray", photo, with(Fit::crop, true, Tone::gray), 0},
        {"photo_sepia", photo, with(Fit::crop, false, Tone::sepia), 0},
        {"photo_blue", photo, with(Fit::crop, true, Tone::blue), 0},
        {"photo_green", photo, with(Fit::crop, true, Tone::green), 0},
        {"photo_own_tone", photo, with(Fit::crop, true, Tone::own), 0},
        {"gradient_own_tone", gradient, with(Fit::pad, false, Tone::own), 0},
        {"jpeg_photo", testing_support::jpeg_bytes(gradient_picture(400, 300)), with(Fit::crop, true, Tone::colour), 28},
    };
}

TEST(ConvertPicture, EveryPictureKeepsToTheShowsRulesAndReadsBackExactly) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const picture::ShowPicture converted = picture::convert_picture(c.file, c.options);

        // The pixels: never the banner's 32-45, and 32 brightening steps end
        // at 253 at most, short of the 254 and 255 the show repaints.
        const auto [lowest, highest] = std::minmax_element(converted.pixels.begin(), converted.pixels.end());
        EXPECT_GE(*lowest, 46);
        EXPECT_LE(*highest + 32, 253);

        // The palette from 46 up to 253 (what the pixels and their
        // brightening show) never gets darker; a tone's ramp gets lighter at
        // every one of its entries.
        for (int i = 46; i < 253; ++i)
            ASSERT_LE(picture::lightness(converted.palette[static_cast<std::size_t>(i)]),
                      picture::lightness(converted.palette[static_cast<std::size_t>(i + 1)]) + 1e-9)
                << "entry " << i;
        if (c.options.tone != Tone::colour) {
            for (int i = 46; i < 221; ++i)
                ASSERT_LT(picture::lightness(converted.palette[static_cast<std::size_t>(i)]),
                          picture::lightness(converted.palette[static_cast<std::size_t>(i + 1)]))
                    << "entry " << i;
        }
        EXPECT_EQ(converted.palette[253], (picture::Rgb6{63, 63, 63})) << "brightening climbs to white";

        // The show's reader reads the same pixels and palette, and loads the palette.
        const ReadBack back = read_through_the_show(picture::encode_show_picture(converted));
        EXPECT_EQ(back.pixels, converted.pixels);
        for (std::size_t i = 0; i < 256; ++i) {
            const picture::Rgb6& want = converted.palette[i];
            ASSERT_EQ(back.palette[i].red, want.red) << i;
            ASSERT_EQ(back.palette[i].green, want.green) << i;
            ASSERT_EQ(back.palette[i].blue, want.blue) << i;
            ASSERT_EQ(back.dac[i].red, want.red) << i;
            ASSERT_EQ(back.dac[i].green, want.green) << i;
            ASSERT_EQ(back.dac[i].blue, want.blue) << i;
        }

        if (c.least_psnr > 0) {
            const picture::RgbImage resized =
                picture::fit_to_screen(picture::decode_picture(c.file), c.options.fit);
            EXPECT_GE(shown_psnr(converted, resized), c.least_psnr);
        }
    }
}

TEST(ConvertPicture, AFlatColourIsOneColourTheDacCanShow) {
    const auto file = testing_support::png_bytes(testing_support::flat_picture(300, 200, 200, 30, 90));
    const picture::ShowPicture converted = picture::convert_picture(file, {});
    const std::set<std::uint8_t> used(converted.pixels.begin(), converted.pixels.end());
    ASSERT_EQ(used.size(), 1u);
    const picture::Rgb6 c = converted.palette[*used.begin()];
    // The nearest 6-bit values of 200, 30 and 90 are 49, 7 and 22.
    EXPECT_EQ(c, (picture::Rgb6{49, 7, 22}));
}

TEST(ConvertPicture, AToneKeepsAFlatColoursLightness) {
    const auto file = testing_support::png_bytes(testing_support::flat_picture(300, 200, 200, 30, 90));
    ConvertOptions options;
    options.tone = Tone::gray;
    const picture::ShowPicture converted = picture::convert_picture(file, options);
    double sum = 0;
    for (std::uint8_t p : converted.pixels) sum += picture::lightness(converted.palette[p]);
    EXPECT_NEAR(sum / static_cast<double>(converted.pixels.size()), picture::lightness(200, 30, 90), 1.0);
    const auto [lowest, highest] = std::minmax_element(converted.pixels.begin(), converted.pixels.end());
    EXPECT_LE(*highest - *lowest, 1) << "dithered between two neighbouring steps at most";
}

TEST(ToneRamp, EachToneRunsFromBlackToWhiteInSingleOrDoubleDacSteps) {
    const auto flat_red = testing_support::flat_picture(64, 64, 200, 30, 90);
    for (int t = 0; t < 5; ++t) {
        const auto ramp = t < 4 ? picture::tone_ramp(std::array{Tone::gray, Tone::sepia, Tone::blue, Tone::green}[t])
                                : picture::own_tone_ramp(flat_red);
        SCOPED_TRACE(t);
        ASSERT_EQ(ramp.size(), 176u);
        EXPECT_EQ(ramp.front(), (picture::Rgb6{0, 0, 0}));
        EXPECT_EQ(ramp.back(), (picture::Rgb6{63, 63, 63}));
        for (std::size_t i = 1; i < ramp.size(); ++i) {
            const int up = ramp[i].red - ramp[i - 1].red + ramp[i].green - ramp[i - 1].green + ramp[i].blue -
                           ramp[i - 1].blue;
            EXPECT_TRUE(up == 1 || up == 2) << i;
            EXPECT_GE(ramp[i].red, ramp[i - 1].red);
            EXPECT_GE(ramp[i].green, ramp[i - 1].green);
            EXPECT_GE(ramp[i].blue, ramp[i - 1].blue);
        }
    }
    // Sepia is warm in its middle tones, blue cool.
    const auto sepia = picture::tone_ramp(Tone::sepia)[88];
    EXPECT_GT(sepia.red, sepia.blue + 4);
    const auto blue = picture::tone_ramp(Tone::blue)[88];
    EXPECT_GT(blue.blue, blue.red + 4);
}

TEST(ToneRamp, ThePicturesOwnToneHasItsHueAtItsLightness) {
    // A flat crimson: where the ramp is as light as it, it is red (red well
    // above the others, blue not below green); near white it fades to gray.
    const auto ramp = picture::own_tone_ramp(testing_support::flat_picture(64, 64, 200, 30, 90));
    const double wanted = picture::lightness(200, 30, 90);
    std::size_t at = 0;
    while (at + 1 < ramp.size() && picture::lightness(ramp[at]) < wanted) ++at;
    EXPECT_GT(ramp[at].red, ramp[at].blue + 4);
    EXPECT_GE(ramp[at].blue, ramp[at].green);
    const picture::Rgb6 near_white = ramp[170];
    EXPECT_LE(near_white.red - near_white.green, 2);
}

}  // namespace
