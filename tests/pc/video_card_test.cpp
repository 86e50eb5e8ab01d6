/*
 * Checks the colours a mode set loads and what the card's memory, palette and cursor hold after a
 * series of calls. The palette tests compare single entries of the default table with known 6-bit
 * values. The card tests each start from a fresh card and set a mode before anything else, since
 * the mode decides whether teletype output is taken and setting it resets memory and palette.
 */
#include <gtest/gtest.h>

#include "pc/default_palette.h"
#include "pc/video_card.h"

namespace {

using pc::Rgb6;

TEST(DefaultPalette, EgaColoursGrayRampAndBlacks) {
    const auto& p = pc::vga_default_palette();
    // The EGA colours: 42 for a lit component, 21 added by the intensity bit, brown at 6.
    const Rgb6 ega[16] = {{0, 0, 0},   {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
                          {42, 21, 0}, {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                          {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], ega[i]) << "entry " << i;
    const int gray[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    // The casts are needed because braces do not allow an int that is not a constant to narrow to
    // a byte.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(p[16 + i], (Rgb6{std::uint8_t(gray[i]), std::uint8_t(gray[i]), std::uint8_t(gray[i])}));
    for (int i = 248; i < 256; ++i) EXPECT_EQ(p[i], (Rgb6{0, 0, 0}));
}

// A ring has 24 entries, four from each named colour to the next, and each brightness has three
// rings, 72 entries. Hence the starts 32, 104 and 176, and the end at 176 + 72 - 1 = 247.
TEST(DefaultPalette, HueRingsStartAtBlueAndPassRedYellowGreenCyan) {
    const auto& p = pc::vga_default_palette();
    EXPECT_EQ(p[32], (Rgb6{0, 0, 63}));
    EXPECT_EQ(p[36], (Rgb6{63, 0, 63}));
    EXPECT_EQ(p[40], (Rgb6{63, 0, 0}));
    EXPECT_EQ(p[44], (Rgb6{63, 63, 0}));
    EXPECT_EQ(p[48], (Rgb6{0, 63, 0}));
    EXPECT_EQ(p[52], (Rgb6{0, 63, 63}));
    EXPECT_EQ(p[55], (Rgb6{0, 16, 63}));
    EXPECT_EQ(p[56], (Rgb6{31, 31, 63}));   // the paler ring
    EXPECT_EQ(p[104], (Rgb6{0, 0, 28}));    // the darker brightness
    EXPECT_EQ(p[176], (Rgb6{0, 0, 16}));
    EXPECT_EQ(p[247], (Rgb6{11, 12, 16}));  // last entry of the darkest, palest ring
}

TEST(VideoCard, ModeSetClearsAndLoadsTheDefaultPalette) {
    pc::VideoCard card;
    card.set_mode(pc::mode_320x200x256);
    card.graphics()[100] = 42;
    card.dac().set_write_index(16);
    card.dac().write_data(63);
    // Setting the mode already in force must still clear and reload; skipping it as no change
    // would leave the pixel.
    card.set_mode(pc::mode_320x200x256);
    EXPECT_EQ(card.graphics()[100], 0);
    EXPECT_EQ(card.dac().entries(), pc::vga_default_palette());
    card.set_mode(pc::mode_text_80x25);
    EXPECT_EQ(card.mode(), pc::mode_text_80x25);
    EXPECT_EQ(card.text_page()[0], ' ');
    EXPECT_EQ(card.text_page()[1], 0x07);
}

TEST(VideoCard, UnknownModesAreIgnored) {
    pc::VideoCard card;
    card.set_mode(pc::mode_320x200x256);
    card.set_mode(0x12);
    EXPECT_EQ(card.mode(), pc::mode_320x200x256);
}

TEST(VideoCard, TeletypeWritesOnlyInTextModeAndScrolls) {
    pc::VideoCard card;
    card.set_mode(pc::mode_320x200x256);
    card.teletype("hidden");
    card.set_mode(pc::mode_text_80x25);
    EXPECT_EQ(card.text_page()[0], ' ');
    card.teletype("AB\nC");
    EXPECT_EQ(card.text_page()[0], 'A');
    EXPECT_EQ(card.text_page()[2], 'B');
    // A text row is 80 cells of two bytes, character then attribute, so row 1 starts at byte 160.
    EXPECT_EQ(card.text_page()[160], 'C');
    EXPECT_EQ(card.cursor_row(), 1);
    EXPECT_EQ(card.cursor_column(), 1);
    // The cursor starts on row 1: 23 line feeds take it to row 24, the last, and the 24th scrolls
    // the page by one row.
    for (int i = 0; i < 24; ++i) card.teletype("\n");
    // "AB" has scrolled off the top; "C" moved up from row 1 to row 0.
    EXPECT_EQ(card.text_page()[0], 'C');
    EXPECT_EQ(card.cursor_row(), 24);
}

}  // namespace
