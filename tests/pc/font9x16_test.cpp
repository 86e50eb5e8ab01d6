// The text mode's 9x16 character generator: the card's 9th-column rule, both
// halves drawn for 16 rows in the proportions of VGA text, accents clear of
// their letters, and line drawing that joins up.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "pc/font9x16.h"

namespace {

using pc::text_cell_row;

// Columns 0-8 of a 9-dot row as text, '#' lit.
std::string dots(std::uint16_t row) {
    std::string s;
    for (int x = 0; x < 9; ++x) s += (row & (0x100 >> x)) ? '#' : '.';
    return s;
}

TEST(TextFont, TheNinthColumnRepeatsTheEighthOnlyForLineDrawingCodesC0ToDF) {
    for (int code = 0; code < 256; ++code) {
        const bool line_drawing = code >= 0xC0 && code <= 0xDF;
        for (int row = 0; row < 16; ++row) {
            const std::uint16_t bits = text_cell_row(static_cast<std::uint8_t>(code), row);
            const bool eighth = bits & 0x002, ninth = bits & 0x001;
            EXPECT_EQ(ninth, line_drawing && eighth) << "code " << std::hex << code << " row " << std::dec << row;
        }
    }
}

TEST(TextFont, GlyphRowsAsTheMonitorShowsThem) {
    const struct {
        std::uint8_t code;
        int row;
        const char* expected;
    } cases[] = {
        {0xC4, 7, "#########"},   // horizontal line: joins the next cell through the 9th column
        {0xC4, 6, "........."},
        {0xCD, 5, "#########"},   // double horizontal
        {0xCD, 9, "#########"},
        {0xCD, 7, "........."},
        {0xDB, 0, "#########"},   // full block: no gap between cells
        {0xDB, 15, "#########"},
        {0xDF, 7, "#########"},   // upper half block
        {0xDF, 8, "........."},
        {0xDC, 8, "#########"},   // lower half block
        {0xDD, 3, "####....."},   // left half block: its 8th column is dark
        {0xDE, 3, "....#####"},   // right half block
        {0xC0, 7, "...######"},   // corner up and right
        {0xC0, 0, "...#....."},
        {0xC0, 8, "........."},
        {0xD9, 7, "####....."},   // corner up and left: nothing to the right
        {0xDA, 15, "...#....."},  // corner down and right
        {0xB3, 0, "...#....."},   // vertical line, below C0h: 9th column dark
        {0xB4, 7, "####....."},
        {0xBF, 7, "####....."},
        {0xB2, 0, "###.###.."},   // dark shade, outside C0h-DFh: 9th column dark
        {0xB0, 1, "..#...#.."},
        {0xFF, 7, "........."},   // the no-break space
        {0x00, 7, "........."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dots(text_cell_row(c.code, c.row)), c.expected) << "code " << std::hex << int{c.code} << " row " << std::dec << c.row;
}

// A few glyphs drawn here again, by hand, in the cell's 9 columns: capitals
// stand in rows 2-11, the x-height is rows 5-11, descenders reach row 14.
struct HandDrawn {
    std::uint8_t code;
    const char* rows[16];
};

const HandDrawn hand_drawn[] = {
    {'A', {".........", ".........", "...#.....", "..###....", ".##.##...", "##...##..", "##...##..", "#######..",
           "##...##..", "##...##..", "##...##..", "##...##..", ".........", ".........", ".........", "........."}},
    {'g', {".........", ".........", ".........", ".........", ".........", ".###.##..", "##..##...", "##..##...",
           "##..##...", "##..##...", "##..##...", ".#####...", "....##...", "##..##...", ".####....", "........."}},
    {'m', {".........", ".........", ".........", ".........", ".........", "#######..", "##.##.##.", "##.##.##.",
           "##.##.##.", "##.##.##.", "##.##.##.", "##.##.##.", ".........", ".........", ".........", "........."}},
    {'0', {".........", ".........", "..####...", ".##..##..", "##....##.", "##...###.", "##..####.", "####..##.",
           "###...##.", "##....##.", ".##..##..", "..####...", ".........", ".........", ".........", "........."}},
    {0xC5, {"...#.....", "...#.....", "...#.....", "...#.....", "...#.....", "...#.....", "...#.....", "#########",
            "...#.....", "...#.....", "...#.....", "...#.....", "...#.....", "...#.....", "...#.....", "...#....."}},
    // A corner down and right reaches the cell's right edge (through the
    // 9th column) and its bottom edge, and nothing above or left of it.
    {0xDA, {".........", ".........", ".........", ".........", ".........", ".........", ".........", "...######",
            "...#.....", "...#.....", "...#.....", "...#.....", "...#.....", "...#.....", "...#.....", "...#....."}},
    {0xDB, {"#########", "#########", "#########", "#########", "#########", "#########", "#########", "#########",
            "#########", "#########", "#########", "#########", "#########", "#########", "#########", "#########"}},
    // e acute: the mark in rows 1-3, a dark row, then the plain e.
    {0x82, {".........", "....##...", "...##....", "..##.....", ".........", ".#####...", "##...##..", "#######..",
            "##.......", "##.......", "##...##..", ".#####...", ".........", ".........", ".........", "........."}},
    // A capital Greek letter stands where the Latin capitals do.
    {0xE4, {".........", ".........", "#######..", "##...##..", ".##......", "..##.....", "...##....", "...##....",
            "..##.....", ".##......", "##...##..", "#######..", ".........", ".........", ".........", "........."}},
    // Plus-minus: the plus above, a dark row, the bar.
    {0xF1, {".........", ".........", ".........", "...##....", "...##....", ".######..", "...##....", "...##....",
            ".........", ".######..", ".........", ".........", ".........", ".........", ".........", "........."}},
};

TEST(TextFont, GlyphsMatchTheirDrawingsByHand) {
    for (const HandDrawn& glyph : hand_drawn)
        for (int row = 0; row < 16; ++row)
            EXPECT_EQ(dots(text_cell_row(glyph.code, row)), glyph.rows[row])
                << "code " << std::hex << int{glyph.code} << " row " << std::dec << row;
}

// A glyph of the 8x8 font with every row doubled has rows 2k and 2k+1 alike
// throughout; a drawing made for 16 rows has rows of its own.
void expect_drawn_for_sixteen_rows(std::uint8_t code) {
    int lit_rows = 0, rows_unlike_their_pair = 0;
    std::uint16_t first_lit = 0;
    bool lit_rows_alike = true;
    for (int row = 0; row < 16; ++row) {
        const std::uint16_t bits = text_cell_row(code, row);
        if (bits != 0) {
            if (lit_rows == 0) first_lit = bits;
            lit_rows_alike = lit_rows_alike && bits == first_lit;
            ++lit_rows;
        }
        if (row % 2 == 1 && bits != text_cell_row(code, row - 1)) ++rows_unlike_their_pair;
    }
    EXPECT_GT(lit_rows, 0) << "code " << std::hex << int{code};
    // A dot two rows tall (the full stop), an upright line or a block looks
    // the same either way.
    if (lit_rows > 2 && !lit_rows_alike) {
        EXPECT_GT(rows_unlike_their_pair, 0) << "code " << std::hex << int{code} << " is a doubled 8-row drawing";
    }
}

TEST(TextFont, EveryPrintableAsciiGlyphIsDrawnInMoreThanEightRows) {
    for (int code = 0x21; code <= 0x7E; ++code) expect_drawn_for_sixteen_rows(static_cast<std::uint8_t>(code));
}

TEST(TextFont, EveryGlyphOfTheUpperHalfIsDrawnInMoreThanEightRows) {
    for (int code = 0x80; code <= 0xFE; ++code) expect_drawn_for_sixteen_rows(static_cast<std::uint8_t>(code));
}

TEST(TextFont, LettersHaveTheProportionsOfTheVgasText) {
    // The rows a glyph lights, first and last.
    auto extent = [](char c) {
        int first = -1, last = -1;
        for (int row = 0; row < 16; ++row)
            if (text_cell_row(static_cast<std::uint8_t>(c), row) != 0) {
                if (first < 0) first = row;
                last = row;
            }
        return std::pair{first, last};
    };
    for (char c : std::string_view("ABCDEFGHIJKLMNOPRSTUVWXYZ0123456789bdhkl"))
        EXPECT_EQ(extent(c), (std::pair{2, 11})) << c << ": capitals and ascenders are 10 rows";
    for (char c : std::string_view("acemnorsuvwxz"))
        EXPECT_EQ(extent(c), (std::pair{5, 11})) << c << ": the x-height is 7 rows";
    for (char c : std::string_view("gpqy"))
        EXPECT_EQ(extent(c).second, 14) << c << ": descenders go 3 rows below the line";
}

TEST(TextFont, StemsSurviveAMonitorThatDropsOneColumnInNine) {
    // Squeezing 720 columns into 640 drops one column of every cell, which
    // may be any of them: every upright stroke of m and w is two dots wide,
    // and a single dark column between strokes only where losing it merges
    // no strokes (not in column 4, the one a centred sampling drops).
    for (char c : std::string_view("mwMW")) {
        for (int row = 0; row < 16; ++row) {
            const std::string line = dots(text_cell_row(static_cast<std::uint8_t>(c), row));
            for (std::size_t x = 0; x < line.size(); ++x) {
                if (line[x] != '#') continue;
                const bool alone = (x == 0 || line[x - 1] != '#') && (x + 1 == line.size() || line[x + 1] != '#');
                const bool in_a_cross_stroke = row == 5 || row == 11;
                EXPECT_TRUE(!alone || in_a_cross_stroke) << c << " row " << row << ": " << line;
            }
            if (line[4] == '.' && line[3] == '#' && line[5] == '#') ADD_FAILURE() << c << " row " << row << ": " << line;
        }
    }
}

TEST(TextFont, LinesReachTheEdgesOfTheCellWhereTheyLeaveIt) {
    // Box drawing B3h-DAh: an arm that leaves through the top is lit in row 0,
    // through the bottom in row 15, through the left in column 0 and through
    // the right in column 8 (so that it meets its neighbour), each at a
    // single line's place (column 3, row 7) or both of a double line's
    // (columns 2 and 5, rows 5 and 9).
    const struct {
        std::uint8_t code;
        int up, down, left, right;
    } cases[] = {
        {0xB3, 1, 1, 0, 0}, {0xBA, 2, 2, 0, 0}, {0xBB, 0, 2, 2, 0}, {0xBC, 2, 0, 2, 0}, {0xC5, 1, 1, 1, 1},
        {0xC8, 2, 0, 0, 2}, {0xC9, 0, 2, 0, 2}, {0xCE, 2, 2, 2, 2}, {0xD1, 0, 1, 2, 2}, {0xD7, 2, 2, 1, 1},
        {0xD8, 1, 1, 2, 2}, {0xDA, 0, 1, 0, 1}, {0xD9, 1, 0, 1, 0}, {0xB5, 1, 1, 2, 0}, {0xC7, 2, 2, 0, 1},
    };
    auto lit = [](std::uint8_t code, int x, int y) { return (text_cell_row(code, y) & (0x100 >> x)) != 0; };
    for (const auto& c : cases) {
        const std::string name = "code " + std::to_string(c.code);
        auto expect_columns = [&](int weight, int y) {
            EXPECT_EQ(lit(c.code, 3, y), weight == 1) << name << " row " << y;
            EXPECT_EQ(lit(c.code, 2, y) && lit(c.code, 5, y), weight == 2) << name << " row " << y;
        };
        auto expect_rows = [&](int weight, int x) {
            EXPECT_EQ(lit(c.code, x, 7), weight == 1) << name << " column " << x;
            EXPECT_EQ(lit(c.code, x, 5) && lit(c.code, x, 9), weight == 2) << name << " column " << x;
        };
        expect_columns(c.up, 0);
        expect_columns(c.down, 15);
        expect_rows(c.left, 0);
        // The 9th column shows the 8th for C0h-DFh only: below that, lines end a dot short.
        expect_rows(c.right, c.code >= 0xC0 ? 8 : 7);
    }
}

TEST(TextFont, AccentedLettersAreTheirBaseLetterWithAMarkAbove) {
    const struct {
        std::uint8_t code;
        char base;
    } cases[] = {{0x82, 'e'}, {0x81, 'u'}, {0x84, 'a'}, {0x94, 'o'}, {0xA4, 'n'}};
    for (const auto& c : cases) {
        bool mark = false, same_body = true;
        for (int row = 0; row < 16; ++row) {
            const auto accented = text_cell_row(c.code, row), plain = text_cell_row(static_cast<std::uint8_t>(c.base), row);
            if (row < 4) mark = mark || (accented != 0 && plain == 0);
            else same_body = same_body && accented == plain;
        }
        EXPECT_TRUE(mark) << "code " << int{c.code};
        EXPECT_TRUE(same_body) << "code " << int{c.code};
    }
}

TEST(TextFont, AnAccentStandsAboveItsLetterWithADarkRowBetween) {
    // The letter's body starts at the x-height (row 5) for small letters and
    // at row 4 for capitals, which are shortened to leave room for the mark.
    const struct {
        std::uint8_t code;
        int body_top;
    } cases[] = {
        {0x81, 5}, {0x82, 5}, {0x83, 5}, {0x84, 5}, {0x85, 5}, {0x86, 5}, {0x88, 5}, {0x89, 5}, {0x8A, 5},
        {0x8B, 5}, {0x8C, 5}, {0x8D, 5}, {0x93, 5}, {0x94, 5}, {0x95, 5}, {0x96, 5}, {0x97, 5}, {0x98, 5},
        {0xA0, 5}, {0xA1, 5}, {0xA2, 5}, {0xA3, 5}, {0xA4, 5}, {0x8E, 4}, {0x8F, 4}, {0x90, 4}, {0x99, 4},
        {0x9A, 4}, {0xA5, 4},
    };
    for (const auto& c : cases) {
        int mark_rows = 0;
        for (int row = 0; row < c.body_top - 1; ++row) mark_rows += text_cell_row(c.code, row) != 0;
        EXPECT_GT(mark_rows, 0) << "code " << std::hex << int{c.code} << ": no mark above the letter";
        EXPECT_EQ(text_cell_row(c.code, c.body_top - 1), 0) << "code " << std::hex << int{c.code} << ": mark touches the letter";
        EXPECT_NE(text_cell_row(c.code, c.body_top), 0) << "code " << std::hex << int{c.code} << ": letter not at its height";
        EXPECT_NE(text_cell_row(c.code, 11), 0) << "code " << std::hex << int{c.code} << ": letter off the baseline";
    }
}

TEST(TextFont, TheIntegralsHalvesMeetAcrossTwoTextRows) {
    // F4h over F5h makes one sign: the upper half leaves through the cell's
    // bottom edge where the lower half enters through its top.
    EXPECT_NE(text_cell_row(0xF4, 15), 0);
    EXPECT_EQ(text_cell_row(0xF4, 15), text_cell_row(0xF5, 0));
}

TEST(TextFont, EveryCodeButTheBlanksHasAGlyph) {
    for (int code = 0x80; code < 0xFF; ++code) {
        int lit = 0;
        for (int row = 0; row < 16; ++row) lit += text_cell_row(static_cast<std::uint8_t>(code), row) != 0;
        EXPECT_GT(lit, 0) << "code " << std::hex << code;
    }
}

}  // namespace
