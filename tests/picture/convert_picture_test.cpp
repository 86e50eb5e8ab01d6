// Pictures converted for the show, read back by the show's own PCX reader on
// the virtual PC: the pixels keep to the indexes the show leaves alone, the
// palette climbs from dark to light, and the file holds exactly what the
// converter chose. Pictures for any other program have the whole palette,
// and art converted exactly keeps its own indexes and colours.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>

#include "picture/bad_picture.h"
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

// What the guest program got from a file: its pixels, the palette its reader stored in the
// picture, and the palette the video card held afterwards. The last two are kept apart because a
// reader could store the right colours and load others.
struct ReadBack {
    std::vector<std::uint8_t> pixels;
    std::array<drowsmere::DacColour, 256> palette{};
    pc::Palette dac{};
};

// Puts the bytes on the virtual PC as a file and loads them there with the show's own reader. The
// picture belongs to the guest code, so everything needed is copied out before picture_free.
ReadBack read_through_the_show(const std::vector<std::uint8_t>& file) {
    testing_support::GuestWithFile run("eye.dat", file);
    ReadBack out;
    run.guest.run([&] {
        drowsmere::Picture picture{};
        drowsmere::picture_alloc(&picture);
        drowsmere::load_pcx("eye.dat", &picture, true);
        out.pixels.assign(picture.pixels, picture.pixels + drowsmere::picture_pixel_count);
        std::copy(std::begin(picture.palette), std::end(picture.palette), out.palette.begin());
        drowsmere::picture_free(&picture);
    });
    // Read after the guest program has ended; the card still holds the palette that the load left
    // there.
    out.dac = run.guest.machine.video().dac().entries();
    return out;
}

// PSNR of the picture as the VGA shows it against `reference` (320x200).
double shown_psnr(const picture::ShowPicture& shown, const picture::RgbImage& reference) {
    // Sums the squared error over the three components of each pixel. The palette's 6-bit values
    // are first expanded to 8 bits, so both pictures are measured on the same scale of 0 to 255.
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
    // Identical pictures would divide by zero, so they score a fixed 99. Otherwise a mean squared
    // error of 65.025, for example, gives 65025 / 65.025 = 1000, which is 30 dB.
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// One conversion to try: the bytes of an input file, the options, and how close the result has to
// come.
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
    // The encoded files are made once and shared by the cases, so cases with the same input differ
    // only in their options.
    const auto photo = picture::read_input_file(testing_support::test_photo("chelsea.png"));
    const auto gradient = testing_support::png_bytes(gradient_picture(640, 480));
    const auto flat = testing_support::png_bytes(flat_picture(300, 200, 200, 30, 90));
    // Sets the three options the table varies and leaves the others at their defaults.
    auto with = [](Fit fit, bool dither, Tone tone) {
        ConvertOptions o;
        o.fit = fit;
        o.dither = dither;
        o.tone = tone;
        return o;
    };
    // The toned cases have no PSNR limit, because a tone changes the colours on purpose and the
    // reference is in full colour. They are held to the stricter palette rule in the test instead.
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
        // The whole path from file bytes to pixels and palette, so decoding and resizing are
        // covered too.
        const picture::ShowPicture converted = picture::convert_picture(c.file, c.options);

        // The pixels: never the banner's 32-45, and 32 brightening steps end
        // at 253 at most, short of the 254 and 255 the show repaints.
        const auto [lowest, highest] = std::minmax_element(converted.pixels.begin(), converted.pixels.end());
        EXPECT_GE(*lowest, 46);
        // The sum is an int and cannot wrap at 255. With the line above it confines the pixels to
        // 46-221, which is 176 entries.
        EXPECT_LE(*highest + 32, 253);

        // The palette from 46 up to 253 (what the pixels and their
        // brightening show) never gets darker; a tone's ramp gets lighter at
        // every one of its entries.
        for (int i = 46; i < 253; ++i)
            ASSERT_LE(picture::lightness(converted.palette[static_cast<std::size_t>(i)]),
                      picture::lightness(converted.palette[static_cast<std::size_t>(i + 1)]) + 1e-9)
                << "entry " << i;
        // A tone's ramp fills 46-221, so the last pair compared is 220 and 221. A colour palette
        // may repeat a lightness and is held only to the weaker rule above.
        if (c.options.tone != Tone::colour) {
            for (int i = 46; i < 221; ++i)
                ASSERT_LT(picture::lightness(converted.palette[static_cast<std::size_t>(i)]),
                          picture::lightness(converted.palette[static_cast<std::size_t>(i + 1)]))
                    << "entry " << i;
        }
        EXPECT_EQ(converted.palette[253], (picture::Rgb6{63, 63, 63})) << "brightening climbs to white";

        // The show's reader reads the same pixels and palette, and loads the palette.
        const ReadBack back = read_through_the_show(picture::encode_show_picture(converted));
        // The reader has to undo the PCX encoding without loss, so equality is asked for, not
        // closeness.
        EXPECT_EQ(back.pixels, converted.pixels);
        // Palettes are compared by component because the converter, the reader and the card each
        // have a colour type of their own. The assertions stop at the first wrong entry, so one
        // shifted palette does not print hundreds of failures.
        for (std::size_t i = 0; i < 256; ++i) {
            const picture::Rgb6& want = converted.palette[i];
            ASSERT_EQ(back.palette[i].red, want.red) << i;
            ASSERT_EQ(back.palette[i].green, want.green) << i;
            ASSERT_EQ(back.palette[i].blue, want.blue) << i;
            ASSERT_EQ(back.dac[i].red, want.red) << i;
            ASSERT_EQ(back.dac[i].green, want.green) << i;
            ASSERT_EQ(back.dac[i].blue, want.blue) << i;
        }

        // The reference is resized with the case's own fit, so the score measures the loss in
        // colours and not a different framing.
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
    // Has to stop the test if it fails: the next line takes the first index used as the only one.
    ASSERT_EQ(used.size(), 1u);
    // The red component tells rounding from dropping bits: 200 * 63 / 255 is 49.4, so 49, while
    // 200 >> 2 would be 50.
    const picture::Rgb6 c = converted.palette[*used.begin()];
    // The nearest 6-bit values of 200, 30 and 90 are 49, 7 and 22.
    EXPECT_EQ(c, (picture::Rgb6{49, 7, 22}));
}

TEST(ConvertPicture, AToneKeepsAFlatColoursLightness) {
    const auto file = testing_support::png_bytes(testing_support::flat_picture(300, 200, 200, 30, 90));
    ConvertOptions options;
    options.tone = Tone::gray;
    const picture::ShowPicture converted = picture::convert_picture(file, options);
    // The lightness is averaged over the screen because dithering may mix two entries, neither of
    // which has exactly the lightness of the source.
    double sum = 0;
    for (std::uint8_t p : converted.pixels) sum += picture::lightness(converted.palette[p]);
    EXPECT_NEAR(sum / static_cast<double>(converted.pixels.size()), picture::lightness(200, 30, 90), 1.0);
    const auto [lowest, highest] = std::minmax_element(converted.pixels.begin(), converted.pixels.end());
    EXPECT_LE(*highest - *lowest, 1) << "dithered between two neighbouring steps at most";
}

TEST(ConvertPicture, TheFocusChoosesWhichPartOfATallPictureACropKeeps) {
    // 320x480, gray, with a red band in its top 40 rows and a blue one in
    // its bottom 40. The crop keeps a 320x240 part, shown in 200 rows: a band
    // is the top or bottom 33 rows of the screen when its end is kept.
    picture::RgbImage tall = testing_support::flat_picture(320, 480, 128, 128, 128);
    // Paints both bands in one pass: y = 0 is the top row in red and, as 479 - 0, the bottom row
    // in blue. On the screen 40 rows shrink to 40 * 200 / 240, about 33, so rows 10 and 189 lie
    // well inside a band that is kept.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 320; ++x) {
            std::copy_n(std::array<std::uint8_t, 3>{220, 20, 20}.data(), 3, tall.at(x, y));
            std::copy_n(std::array<std::uint8_t, 3>{20, 20, 220}.data(), 3, tall.at(x, 479 - y));
        }
    const auto file = testing_support::png_bytes(tall);
    enum class Seen { gray, red, blue, other };
    struct FocusCase {
        picture::Focus focus;
        Seen top, bottom;  // rows 10 and 189
    };
    // The crop keeps source rows 0-239 for the top, 120-359 for the centre and 240-479 for the
    // bottom. The bands are rows 0-39 and 440-479, so the centre shows neither. The first element
    // names its type so that the type of the list can be deduced.
    for (const FocusCase c : {FocusCase{picture::Focus::top, Seen::red, Seen::gray},
                              {picture::Focus::centre, Seen::gray, Seen::gray},
                              {picture::Focus::bottom, Seen::gray, Seen::blue}}) {
        SCOPED_TRACE(static_cast<int>(c.focus));
        ConvertOptions options;
        options.focus = c.focus;
        // Without dithering a single pixel stands for its area; a dithered one might be an
        // outlier.
        options.dither = false;
        const picture::ShowPicture converted = picture::convert_picture(file, options);
        // Names the colour in the middle column of a screen row; row 10, for example, is pixel 10
        // * 320 + 160 = 3360.
        const auto seen = [&](int y) {
            const picture::Rgb6& p = converted.palette[converted.pixels[static_cast<std::size_t>(y * 320 + 160)]];
            // The margins are in 6-bit steps. The red band's 220 and 20 become about 54 and 5, a
            // gap of 49 that clears 30 easily, while gray has to agree within 2.
            if (p.red > p.green + 30 && p.red > p.blue + 30) return Seen::red;
            if (p.blue > p.green + 30 && p.blue > p.red + 30) return Seen::blue;
            if (std::abs(p.red - p.green) <= 2 && std::abs(p.green - p.blue) <= 2) return Seen::gray;
            return Seen::other;
        };
        EXPECT_EQ(seen(10), c.top);
        EXPECT_EQ(seen(189), c.bottom);
    }
}

TEST(ToneRamp, EachToneRunsFromBlackToWhiteInSingleOrDoubleDacSteps) {
    const auto flat_red = testing_support::flat_picture(64, 64, 200, 30, 90);
    // The first four rounds take the fixed tones and the last the ramp made from a picture, so
    // that one is held to the same rules.
    for (int t = 0; t < 5; ++t) {
        const auto ramp = t < 4 ? picture::tone_ramp(std::array{Tone::gray, Tone::sepia, Tone::blue, Tone::green}[t])
                                : picture::own_tone_ramp(flat_red);
        SCOPED_TRACE(t);
        ASSERT_EQ(ramp.size(), 176u);
        EXPECT_EQ(ramp.front(), (picture::Rgb6{0, 0, 0}));
        EXPECT_EQ(ramp.back(), (picture::Rgb6{63, 63, 63}));
        for (std::size_t i = 1; i < ramp.size(); ++i) {
            // Adds the rises of the three components. From black to white they total 3 * 63 = 189
            // over 175 steps, so single steps alone cannot reach white: 161 single and 14 double
            // ones do.
            const int up = ramp[i].red - ramp[i - 1].red + ramp[i].green - ramp[i - 1].green + ramp[i].blue -
                           ramp[i - 1].blue;
            EXPECT_TRUE(up == 1 || up == 2) << i;
            // Checked for each component, because the sum alone would accept one that falls while
            // another rises.
            EXPECT_GE(ramp[i].red, ramp[i - 1].red);
            EXPECT_GE(ramp[i].green, ramp[i - 1].green);
            EXPECT_GE(ramp[i].blue, ramp[i - 1].blue);
        }
    }
    // Sepia is warm in its middle tones, blue cool.
    const auto sepia = picture::tone_ramp(Tone::sepia)[88];
    // Entry 88 is halfway along the ramp, where a tint has room to show; at both ends the colours
    // are forced to black and white.
    EXPECT_GT(sepia.red, sepia.blue + 4);
    const auto blue = picture::tone_ramp(Tone::blue)[88];
    EXPECT_GT(blue.blue, blue.red + 4);
}

TEST(ToneRamp, ThePicturesOwnToneHasItsHueAtItsLightness) {
    // A flat crimson: where the ramp is as light as it, it is red (red well
    // above the others, blue not below green); near white it fades to gray.
    const auto ramp = picture::own_tone_ramp(testing_support::flat_picture(64, 64, 200, 30, 90));
    const double wanted = picture::lightness(200, 30, 90);
    // Finds the first entry at least as light as the picture's colour. The search stops at the
    // last entry at the latest, so `at` is a valid index whatever the ramp holds.
    std::size_t at = 0;
    while (at + 1 < ramp.size() && picture::lightness(ramp[at]) < wanted) ++at;
    EXPECT_GT(ramp[at].red, ramp[at].blue + 4);
    EXPECT_GE(ramp[at].blue, ramp[at].green);
    // Five entries below white, which is entry 175.
    const picture::Rgb6 near_white = ramp[170];
    EXPECT_LE(near_white.red - near_white.green, 2);
}

// 8-bit component `c` of palette entry `i` of the exact tests' art: its low
// two bits vary, so that a palette stored at 8 bits is told from one >> 2.
std::uint8_t art_component(int i, int c) { return static_cast<std::uint8_t>(i * 37 + c * 101 + 3); }

// An indexed picture kept both as its parts and as the PNG made from them, so a test can compare
// what comes back with what went in.
struct PaletteArt {
    std::vector<std::uint8_t> indexes;
    std::vector<std::uint8_t> palette;  // 3 bytes an entry
    std::vector<std::uint8_t> file;
};

// Builds a palette PNG whose indexes change from pixel to pixel, so a shifted or swapped pixel
// shows. With two entries the pattern is a checkerboard. The default size is the screen's, the one
// an exact conversion takes; other sizes are for the refusals.
PaletteArt palette_art(int entries, int width = 320, int height = 200) {
    PaletteArt art;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) art.indexes.push_back(static_cast<std::uint8_t>((x * 7 + y * 13) % entries));
    for (int i = 0; i < entries; ++i)
        for (int c = 0; c < 3; ++c) art.palette.push_back(art_component(i, c));
    // PNG_FORMAT_RGB_COLORMAP tells libpng that the pixels are indexes and the colour map has
    // three bytes an entry.
    art.file = testing_support::png_bytes(width, height, PNG_FORMAT_RGB_COLORMAP, art.indexes.data(),
                                          art.palette.data(), entries);
    return art;
}

ConvertOptions exact_options() {
    ConvertOptions options;
    options.exact = true;
    return options;
}

TEST(ExactPicture, KeepsAPalettePngsIndexesAndItsPaletteAtSixBits) {
    // Palettes of 2, 4 and 16 colours are stored in 1, 2 and 4 bits a pixel.
    struct DepthCase {
        // The number of palette entries and the bits a pixel then takes in the file, which the
        // decoder has to unpack to one index a byte.
        int entries;
        int bit_depth;
    };
    for (const DepthCase c : {DepthCase{2, 1}, {4, 2}, {16, 4}, {200, 8}, {256, 8}}) {
        SCOPED_TRACE(c.entries);
        const PaletteArt art = palette_art(c.entries);
        // A PNG starts with an 8-byte signature, then the length and type of its header chunk, 4
        // bytes each, and width and height, 4 bytes each. That puts the bit depth at byte 24 and
        // the colour type, 3 for a palette, at byte 25.
        ASSERT_EQ(art.file[24], c.bit_depth) << "the fixture's bit depth";
        ASSERT_EQ(art.file[25], 3) << "the fixture is a palette PNG";

        const ReadBack back = read_through_the_show(picture::encode_show_picture(picture::convert_picture(art.file, exact_options())));
        // The indexes themselves must survive, not just the colours: an exact picture may not be
        // reordered by lightness as the other conversions are.
        EXPECT_EQ(back.pixels, art.indexes);
        for (int i = 0; i < 256; ++i) {
            // Here the low two bits are dropped, not rounded: entry 1 has a red of 37 + 3 = 40,
            // which becomes 10. Entries beyond the picture's own palette must be black.
            const auto want = [&](int component) {
                return i < c.entries ? art_component(i, component) >> 2 : 0;
            };
            const std::size_t e = static_cast<std::size_t>(i);
            ASSERT_EQ(back.palette[e].red, want(0)) << i;
            ASSERT_EQ(back.palette[e].green, want(1)) << i;
            ASSERT_EQ(back.palette[e].blue, want(2)) << i;
            ASSERT_EQ(back.dac[e].red, want(0)) << i;
            ASSERT_EQ(back.dac[e].green, want(1)) << i;
            ASSERT_EQ(back.dac[e].blue, want(2)) << i;
        }
    }
}

// A picture that cannot be kept exactly raises BadPicture instead of being converted
// approximately, and the message has to name the reason.
TEST(ExactPicture, RefusesWhatItCannotKeepExactlyAndSaysWhatItIs) {
    const auto rgb = testing_support::png_bytes(testing_support::flat_picture(320, 200, 200, 30, 90));
    std::vector<std::uint8_t> grey_pixels(320 * 200, 128);
    const auto grey = testing_support::png_bytes(320, 200, PNG_FORMAT_GRAY, grey_pixels.data());
    // An input and a part of the message expected for it; only that part is compared, so the rest
    // of the wording can change.
    struct Refusal {
        std::string name;
        std::vector<std::uint8_t> file;
        std::string says;
    };
    // Most inputs are wrong in one respect only: the RGB and grey PNGs have the right size, and
    // the two of the wrong size are proper palette PNGs. One is a single pixel too wide, so even
    // that is not cropped.
    const std::vector<Refusal> refusals = {
        {"rgb", rgb, "an RGB PNG, not a palette one"},
        {"grey", grey, "a grey PNG, not a palette one"},
        {"jpeg", testing_support::jpeg_bytes(testing_support::flat_picture(320, 200, 200, 30, 90)), "not a PNG"},
        {"wider", palette_art(16, 321, 200).file, "321 x 200"},
        {"smaller", palette_art(16, 160, 100).file, "160 x 100"},
        {"empty", {}, "empty"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        try {
            (void)picture::convert_picture(r.file, exact_options());
            // Reached only if nothing was thrown. It records the failure and lets the loop go on
            // to the next input.
            ADD_FAILURE() << "taken";
        } catch (const picture::BadPicture& error) {
            EXPECT_NE(std::string(error.what()).find(r.says), std::string::npos) << error.what();
        }
    }
}

// 256 colours the DAC shows exactly, each filling a block of the screen.
picture::RgbImage blocks_of_every_colour(std::vector<picture::Rgb6>& colours) {
    // Eight reds, eight greens and four blues make 256 different colours, each running from 0 to
    // 63. Number 100 is red 4 * 9 = 36, green 36 and blue 21. They are appended, so the vector
    // must come in empty for the numbers to match the blocks.
    for (int i = 0; i < 256; ++i)
        colours.push_back({static_cast<std::uint8_t>(i % 8 * 9), static_cast<std::uint8_t>(i / 8 % 8 * 9),
                           static_cast<std::uint8_t>(i / 64 * 21)});
    picture::RgbImage image(320, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            // The screen is 16 by 16 blocks, each 20 pixels wide and 12 or 13 rows high. The
            // division has to cut to a whole block row before the second * 16: at x = 50, y = 100
            // it is 8 * 16 + 2 = 130.
            const picture::Rgb6& c = colours[static_cast<std::size_t>(y * 16 / 200 * 16 + x / 20)];
            std::uint8_t* p = image.at(x, y);
            p[0] = drowsmere::tools::expand_dac_component(c.red);
            p[1] = drowsmere::tools::expand_dac_component(c.green);
            p[2] = drowsmere::tools::expand_dac_component(c.blue);
        }
    return image;
}

TEST(ConvertForAnyProgram, TheWholePaletteIsThePicturesOwn) {
    std::vector<picture::Rgb6> colours;
    const picture::RgbImage image = blocks_of_every_colour(colours);
    ConvertOptions options;
    options.target = picture::Target::any;
    // Dithering is off because each pixel has to show its own colour, not an average with its
    // neighbours.
    options.dither = false;
    // The image already has the screen's size, so it goes straight to the choice of colours, with
    // no decoding or resizing to blur the blocks.
    const picture::ShowPicture converted = picture::quantize_for_show(image, options);

    // Every pixel shows its own colour: all 256 entries are in use, none kept
    // back (the show keeps its pictures to the 176 entries 46-221).
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(converted.palette[converted.pixels[static_cast<std::size_t>(y * 320 + x)]],
                      colours[static_cast<std::size_t>(y * 16 / 200 * 16 + x / 20)])
                << x << "," << y;
    // As all the colours differ, this also shows that no entry was wasted on a duplicate.
    EXPECT_EQ(std::set<std::uint8_t>(converted.pixels.begin(), converted.pixels.end()).size(), 256u);
    for (std::size_t i = 1; i < 256; ++i)
        ASSERT_LE(picture::lightness(converted.palette[i - 1]), picture::lightness(converted.palette[i]) + 1e-9) << i;

    // The file holds it as it is.
    const ReadBack back = read_through_the_show(picture::encode_show_picture(converted));
    // The reader returns pixels below 46 and above 221 unchanged as well, indexes the show's own
    // pictures do not use.
    EXPECT_EQ(back.pixels, converted.pixels);
}

TEST(ConvertForAnyProgram, APhotoGainsFromTheColoursTheShowKeepsBack) {
    const auto file = picture::read_input_file(testing_support::test_photo("chelsea.png"));
    ConvertOptions show;
    ConvertOptions any;
    any.target = picture::Target::any;
    const picture::ShowPicture for_show = picture::convert_picture(file, show);
    const picture::ShowPicture for_any = picture::convert_picture(file, any);
    const auto used = std::set<std::uint8_t>(for_any.pixels.begin(), for_any.pixels.end());
    // More than the 176 entries open to the show's pictures, and the next two lines find them at
    // both ends of the palette. The set is ordered, so its first and last elements are the lowest
    // and highest index.
    EXPECT_GT(used.size(), 176u);
    EXPECT_LT(*used.begin(), 46);
    EXPECT_GT(*used.rbegin(), 221);
    const picture::RgbImage resized = picture::fit_to_screen(picture::decode_picture(file), Fit::crop);
    // Both results are scored against the same resized photo. A gain of 0.5 dB means about 11
    // percent less squared error, so a mere tie does not pass.
    EXPECT_GT(shown_psnr(for_any, resized), shown_psnr(for_show, resized) + 0.5);
}

TEST(ConvertForAnyProgram, AToneIsItsRampFromIndexZeroWithTheRestBlack) {
    const auto file = testing_support::png_bytes(testing_support::gradient_picture(640, 480));
    for (const Tone tone : {Tone::gray, Tone::sepia}) {
        SCOPED_TRACE(static_cast<int>(tone));
        ConvertOptions show;
        show.tone = tone;
        // Copied from the show's options so that the two conversions differ in their target alone.
        ConvertOptions any = show;
        any.target = picture::Target::any;
        const picture::ShowPicture for_show = picture::convert_picture(file, show);
        const picture::ShowPicture for_any = picture::convert_picture(file, any);
        const std::vector<picture::Rgb6> ramp = picture::tone_ramp(tone);
        // Stops the test on another size, because the loop below reads the ramp up to entry 175.
        ASSERT_EQ(ramp.size(), 176u);
        // Entries 176-255 are expected to be black. The pixels then have to differ by exactly 46
        // throughout, so index 0 here is index 46 in the show's picture and the dithering falls
        // the same way in both.
        for (std::size_t i = 0; i < 256; ++i)
            ASSERT_EQ(for_any.palette[i], i < 176 ? ramp[i] : picture::Rgb6{}) << i;
        // The same picture as the show's, whose ramp starts at 46.
        for (std::size_t i = 0; i < for_any.pixels.size(); ++i)
            ASSERT_EQ(for_any.pixels[i] + 46, for_show.pixels[i]) << i;
    }
}

}  // namespace
