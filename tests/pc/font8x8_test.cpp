// The BIOS 8x8 font: shape properties that text drawn with it relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <span>
#include <string_view>

#include "pc/font8x8.h"

namespace {

using Glyph = std::span<const std::uint8_t, 8>;

// Gives a view into the font table, not a copy: eight bytes from code * 8, so 'A' (65) is bytes
// 520 to 527. The code must be below font8x8_glyph_count.
Glyph glyph(unsigned code) { return Glyph(pc::font8x8.data() + code * 8, 8); }

bool is_blank(Glyph g) {
    return std::all_of(g.begin(), g.end(), [](std::uint8_t row) { return row == 0; });
}

// The exclusive or leaves a 1 where the two rows disagree, and the ones are summed over all eight
// rows. Rows 0xC0 and 0x80 give 0x40, one pixel; equal glyphs give 0.
int differing_pixels(Glyph a, Glyph b) {
    int count = 0;
    for (std::size_t row = 0; row < 8; ++row) count += std::popcount(static_cast<unsigned>(a[row] ^ b[row]));
    return count;
}

// Mirrors the seven columns a character uses (bits 7..1); column 7 (bit 0)
// is the gap between characters and must stay dark on both sides.
std::uint8_t mirror_seven_columns(std::uint8_t row) {
    std::uint8_t mirrored = 0;
    // Column 0 (0x80) goes to 0x02, column 6 (0x02) to 0x80, and column 3 (0x10) stays put; thus
    // 0xC0 becomes 0x06. Bit 0 is never read or set, so a row with ink there cannot equal its own
    // mirror.
    for (int column = 0; column < 7; ++column) {
        if (row & (0x80 >> column)) mirrored |= static_cast<std::uint8_t>(0x02 << column);
    }
    return mirrored;
}

constexpr std::string_view uppercase = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view lowercase = "abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view digits = "0123456789";
constexpr std::string_view descenders = "gjpqy";

TEST(Font8x8, SpaceAndCodeZeroAreBlank) {
    EXPECT_TRUE(is_blank(glyph(0)));
    EXPECT_TRUE(is_blank(glyph(' ')));
}

TEST(Font8x8, EveryOtherCodeDrawsADistinctGlyph) {
    for (unsigned a = 1; a < pc::font8x8_glyph_count; ++a) {
        if (a == ' ') continue;
        EXPECT_FALSE(is_blank(glyph(a))) << "code " << a;
        // Starting b above a compares each pair once. Code 0 and the space are left out, since
        // both are blank and would count as equal.
        for (unsigned b = a + 1; b < pc::font8x8_glyph_count; ++b) {
            if (b == ' ') continue;
            EXPECT_NE(differing_pixels(glyph(a), glyph(b)), 0) << "codes " << a << " and " << b;
        }
    }
}

// Characters readers confuse must differ by more than a stray pixel.
TEST(Font8x8, LookalikesDifferClearly) {
    struct Pair { char a, b; };
    constexpr Pair lookalikes[] = {
        {'0', 'O'}, {'0', 'o'}, {'O', 'o'}, {'O', 'Q'}, {'0', 'D'},
        {'1', 'l'}, {'1', 'I'}, {'l', 'I'}, {'l', '|'}, {'I', '|'}, {'1', '|'}, {'i', 'l'}, {'1', '7'},
        {'5', 'S'}, {'2', 'Z'}, {'8', 'B'}, {'6', 'G'}, {'9', 'g'}, {'9', 'q'}, {'g', 'q'},
        {'u', 'v'}, {'n', 'h'}, {'c', 'e'}, {'C', 'G'}, {'\'', '`'},
    };
    for (const auto& [a, b] : lookalikes) {
        // Three of the 64 pixels is the least allowed; a pair told apart by one or two dots fails.
        EXPECT_GE(differing_pixels(glyph(a), glyph(b)), 3) << "'" << a << "' vs '" << b << "'";
    }
}

TEST(Font8x8, LettersAndDigitsKeepTheLastColumnAsAGap) {
    for (std::string_view set : {uppercase, lowercase, digits}) {
        for (char c : set) {
            for (std::size_t row = 0; row < 8; ++row) {
                // Bit 0 is the rightmost pixel. Ink there would touch a neighbour whose own ink
                // starts at bit 7, as the stem of L does.
                EXPECT_EQ(glyph(c)[row] & 0x01, 0) << "'" << c << "' row " << row;
            }
        }
    }
}

TEST(Font8x8, OnlyDescendersReachTheBottomRow) {
    for (std::string_view set : {uppercase, lowercase, digits}) {
        for (char c : set) {
            const bool descends = descenders.find(c) != std::string_view::npos;
            // Comparing with the flag tests both ways: the five descenders must have ink in row 7,
            // and all other letters and digits must have none.
            EXPECT_EQ(glyph(c)[7] != 0, descends) << "'" << c << "'";
            // Descenders are held to this too, so row 6 must have ink in every letter and digit.
            EXPECT_NE(glyph(c)[6], 0) << "'" << c << "' should sit on the baseline";
        }
    }
}

TEST(Font8x8, CapitalsAndDigitsFillTheCapHeight) {
    for (std::string_view set : {uppercase, digits}) {
        // Ink in row 0, with the row 6 check of the test above, makes these characters seven rows
        // tall.
        for (char c : set) EXPECT_NE(glyph(c)[0], 0) << "'" << c << "'";
    }
}

TEST(Font8x8, LowerCaseSharesOneXHeight) {
    // These two sets and the "ij" below hold each of the 26 lower-case letters once; i and j stand
    // apart because their dot is in row 0 with row 1 empty beneath it.
    constexpr std::string_view short_letters = "acegmnopqrsuvwxyz";
    constexpr std::string_view ascenders = "bdfhklt";
    for (char c : short_letters) {
        EXPECT_EQ(glyph(c)[0] | glyph(c)[1], 0) << "'" << c << "' rises above the x-height";
        EXPECT_NE(glyph(c)[2], 0) << "'" << c << "' falls short of the x-height";
    }
    for (char c : ascenders) EXPECT_NE(glyph(c)[0], 0) << "'" << c << "'";
    for (char c : std::string_view("ij")) {
        EXPECT_NE(glyph(c)[0], 0) << "'" << c << "' needs its dot";
        EXPECT_EQ(glyph(c)[1], 0) << "'" << c << "' dot must stand apart";
    }
}

TEST(Font8x8, UnderscoreAndMinusAreBarsAtTheirHeights) {
    const Glyph underscore = glyph('_');
    // All eight pixels are lit, including the gap column that letters must leave dark.
    EXPECT_EQ(underscore[7], 0xFF) << "a run of underscores should join up";
    for (std::size_t row = 0; row < 7; ++row) EXPECT_EQ(underscore[row], 0) << "row " << row;

    const Glyph minus = glyph('-');
    for (std::size_t row = 0; row < 8; ++row) {
        if (row == 3) continue;
        EXPECT_EQ(minus[row], 0) << "row " << row;
    }
    // One unbroken run of at least four pixels.
    const unsigned bar = minus[3];
    // Shifting out the low zeros leaves an unbroken bar as a block of ones from bit 0, and adding
    // 1 to that carries past them all, so the two share no bit. 0x7E gives 0x3F & 0x40 = 0; with a
    // hole, 0x6E gives 0x37 & 0x38 = 0x30.
    const unsigned run = bar >> std::countr_zero(bar);
    EXPECT_EQ(run & (run + 1), 0u) << "the bar has a hole";
    EXPECT_GE(std::popcount(bar), 4);
}

// Byte 0 is the top row and bit 7 the leftmost pixel.
TEST(Font8x8, RowsRunTopDownAndBitSevenIsLeft) {
    const Glyph ell = glyph('L');
    // L is lopsided both ways, so it shows either order reversed: with the bits swapped end for
    // end this row would read 0x03, and with the rows upside down the foot would come first.
    EXPECT_EQ(ell[0], 0xC0) << "the stem of L is on the left, with nothing beside it at the top";
    EXPECT_EQ(ell[6] & 0x80, 0x80);
    EXPECT_GT(std::popcount(static_cast<unsigned>(ell[6])), std::popcount(static_cast<unsigned>(ell[0])))
        << "the foot of L is at the bottom";

    const Glyph slash = glyph('/');
    const auto first = std::find_if(slash.begin(), slash.end(), [](std::uint8_t r) { return r != 0; });
    const auto last = std::find_if(slash.rbegin(), slash.rend(), [](std::uint8_t r) { return r != 0; });
    // These are the topmost and bottommost rows with ink. As bit 7 is the left edge, ink further
    // left makes a larger number, so a smaller top row means the top lies to the right, as 0x06 <
    // 0xC0.
    EXPECT_LT(*first, *last) << "'/' leans right at the top";
}

TEST(Font8x8, MirroredPairsAreMirrorImages) {
    struct Pair { unsigned left, right; };
    constexpr Pair pairs[] = {
        {'(', ')'}, {'<', '>'}, {'/', '\\'}, {'[', ']'}, {'{', '}'}, {'b', 'd'}, {'p', 'q'},
        {0x10, 0x11},  // right- and left-pointing triangles
        {0x1A, 0x1B},  // right and left arrows
    };
    for (const auto& [left, right] : pairs) {
        for (std::size_t row = 0; row < 8; ++row) {
            // The mirror drops bit 0, so ink there in the left glyph would pass unnoticed without
            // this check. The right glyph needs none: its row must equal a mirrored row, whose bit
            // 0 is always clear.
            EXPECT_EQ(glyph(left)[row] & 0x01, 0) << left << " row " << row;
            EXPECT_EQ(mirror_seven_columns(glyph(left)[row]), glyph(right)[row]) << left << " vs " << right << " row " << row;
        }
    }
}

TEST(Font8x8, SymmetricGlyphsAreTheirOwnMirror) {
    // Centred on column 3; strokes centred in six columns (I, T, |, !) are not.
    constexpr std::string_view symmetric = "AHMOUVWXovwx\"#*^";
    constexpr unsigned symbols[] = {0x03, 0x04, 0x05, 0x06, 0x12, 0x17, 0x18, 0x19, 0x1D, 0x1E, 0x1F, 0x7F};
    auto check = [](unsigned code) {
        for (std::size_t row = 0; row < 8; ++row) {
            // Column 3 is the axis, so a row such as 0x38 maps to itself. Ink in the gap column
            // fails here as well, because the mirrored row lacks it.
            EXPECT_EQ(mirror_seven_columns(glyph(code)[row]), glyph(code)[row]) << "code " << code << " row " << row;
        }
    };
    // Going through unsigned char keeps a char from widening to a huge code where char is signed.
    for (char c : symmetric) check(static_cast<unsigned char>(c));
    for (unsigned code : symbols) check(code);
}

TEST(Font8x8, VerticalPairsAreFlipsOfEachOther) {
    // The up and down shapes share the seven rows of the cap height.
    struct Pair { unsigned up, down; };
    constexpr Pair pairs[] = {{0x18, 0x19}, {0x1E, 0x1F}};
    for (const auto& [up, down] : pairs) {
        // The flip pairs row 0 with row 6 and leaves row 3 in place. Row 7 lies outside it, so it
        // must be blank in both glyphs; a flip over all eight rows would put the shapes one row
        // off.
        for (std::size_t row = 0; row < 7; ++row) EXPECT_EQ(glyph(up)[row], glyph(down)[6 - row]) << up << " row " << row;
        EXPECT_EQ(glyph(up)[7] | glyph(down)[7], 0);
    }
}

TEST(Font8x8, InverseSymbolsAreExactNegatives) {
    struct Pair { unsigned plain, inverse; };
    constexpr Pair pairs[] = {{0x07, 0x08}, {0x09, 0x0A}};
    for (const auto& [plain, inverse] : pairs) {
        for (std::size_t row = 0; row < 8; ++row) {
            // The ~ works on an int, so ~0x18 is -25; the cast cuts it back to the byte 0xE7 for
            // the comparison. No column is exempt: where the plain symbol leaves the gap dark, the
            // inverse must light it.
            EXPECT_EQ(static_cast<std::uint8_t>(~glyph(plain)[row]), glyph(inverse)[row]) << inverse << " row " << row;
        }
    }
}

}  // namespace
