#include "pc/font9x16.h"

#include <cstddef>
#include <string_view>

#include "pc/font9x16_lower.h"
#include "pc/font9x16_signs.h"

// The accented letters are the lower half's letters with a mark added; the
// other signs of the upper half have drawings of their own; the line-drawing
// set and the blocks are built here at the full 16 rows, since they must meet
// the cell's edges exactly.

namespace pc {
namespace {

using Glyph = std::array<std::uint8_t, text_cell_height>;

std::uint8_t pack_row(std::string_view row) {
    std::uint8_t bits = 0;
    for (std::size_t x = 0; x < 8 && x < row.size(); ++x)
        if (row[x] == '#') bits = static_cast<std::uint8_t>(bits | (0x80 >> x));
    return bits;
}

// Where the lower half's letters stand (see its drawings).
constexpr int capital_top = 2, x_height_top = 5, baseline = 11;

Glyph ascii(char c) {
    static const auto lower = lower_half_glyphs();
    Glyph g{};
    const std::size_t code = static_cast<unsigned char>(c) & 0x7Fu;
    for (std::size_t r = 0; r < 16; ++r) g[r] = lower[code * text_cell_height + r];
    return g;
}

// A capital squeezed from its 10 rows into 8 (rows 4-11), leaving rows 0-2
// for its accent; the top and bottom rows are kept, so serifs and bars stay.
Glyph low_capital(char c) {
    const Glyph tall = ascii(c);
    Glyph g{};
    constexpr int rows = baseline - 4 + 1, tall_rows = baseline - capital_top + 1;
    for (int j = 0; j < rows; ++j)
        g[static_cast<std::size_t>(4 + j)] = tall[static_cast<std::size_t>(capital_top + j * (tall_rows - 1) / (rows - 1))];
    return g;
}

// A small letter with what stands above its x-height taken away (the dot of i and j).
Glyph dotless(char c) {
    Glyph g = ascii(c);
    for (int r = 0; r < x_height_top; ++r) g[static_cast<std::size_t>(r)] = 0;
    return g;
}

enum class Accent { acute, grave, circumflex, diaeresis, ring, tilde, cedilla };

// A mark above a small letter sits in rows 1-3, a row clear of its x-height;
// above a squeezed capital, in rows 0-2.
enum class Over { small, capital };

Glyph with(Glyph g, Accent accent, Over over = Over::small) {
    const int top = over == Over::small ? 1 : 0;
    auto put = [&](int row, std::string_view art) { g[static_cast<std::size_t>(row)] |= pack_row(art); };
    switch (accent) {
        case Accent::acute: put(top, "....##.."), put(top + 1, "...##..."), put(top + 2, "..##...."); break;
        case Accent::grave: put(top, "..##...."), put(top + 1, "...##..."), put(top + 2, "....##.."); break;
        case Accent::circumflex: put(top, "...##..."), put(top + 1, "..####.."), put(top + 2, ".##..##."); break;
        case Accent::diaeresis: put(top + 1, ".##..##."), put(top + 2, ".##..##."); break;
        case Accent::ring: put(top, "..###..."), put(top + 1, ".##.##.."), put(top + 2, "..###..."); break;
        case Accent::tilde: put(top + 1, ".###.##."), put(top + 2, "##.###.."); break;
        case Accent::cedilla: put(baseline + 1, "...##..."), put(baseline + 2, "..##...."); break;
    }
    return g;
}

// --- line drawing -----------------------------------------------------------
// Each of the four arms is none (0), single (1) or double (2). A single line
// is one dot wide, at column 3 or row 7; a double line is a band (columns
// 2-5, rows 5-9) with its inside (columns 3-4, rows 6-8) left dark, so that
// where double lines meet, the insides join and the corners come out right.
struct Arms {
    int up, down, left, right;
};

Glyph box(Arms a) {
    bool lit[16][8] = {};
    bool hollow[16][8] = {};
    const bool double_across = a.left == 2 || a.right == 2;
    const bool double_upright = a.up == 2 || a.down == 2;
    auto fill = [](bool (&grid)[16][8], int top, int bottom, int first, int last) {
        for (int y = top; y <= bottom; ++y)
            for (int x = first; x <= last; ++x) grid[y][x] = true;
    };
    // How far an arm reaches into the centre: to the far line of what it meets.
    const int up_end = double_across ? 9 : 7, down_start = double_across ? 5 : 7;
    const int left_end = double_upright ? 5 : 3, right_start = double_upright ? 2 : 3;
    // A double line that goes straight on keeps its inside open through the centre.
    const int through_upright = a.up == 2 && a.down == 2 ? 1 : 0;
    const int through_across = a.left == 2 && a.right == 2 ? 1 : 0;
    if (a.up == 2) fill(lit, 0, up_end, 2, 5), fill(hollow, 0, up_end - 1 + through_upright, 3, 4);
    if (a.down == 2) fill(lit, down_start, 15, 2, 5), fill(hollow, down_start + 1 - through_upright, 15, 3, 4);
    if (a.left == 2) fill(lit, 5, 9, 0, left_end), fill(hollow, 6, 8, 0, left_end - 1 + through_across);
    if (a.right == 2) fill(lit, 5, 9, right_start, 7), fill(hollow, 6, 8, right_start + 1 - through_across, 7);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) lit[y][x] = lit[y][x] && !hollow[y][x];
    if (a.up == 1) fill(lit, 0, up_end, 3, 3);
    if (a.down == 1) fill(lit, down_start, 15, 3, 3);
    if (a.left == 1) fill(lit, 7, 7, 0, left_end);
    if (a.right == 1) fill(lit, 7, 7, right_start, 7);
    Glyph g{};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            if (lit[y][x]) g[static_cast<std::size_t>(y)] = static_cast<std::uint8_t>(g[static_cast<std::size_t>(y)] | (0x80 >> x));
    return g;
}

// B3h-DAh in order: up, down, left, right.
constexpr Arms box_arms[] = {
    {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 2, 0}, {2, 2, 1, 0}, {0, 2, 1, 0}, {0, 1, 2, 0}, {2, 2, 2, 0}, {2, 2, 0, 0},
    {0, 2, 2, 0}, {2, 0, 2, 0}, {2, 0, 1, 0}, {1, 0, 2, 0}, {0, 1, 1, 0}, {1, 0, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 1},
    {1, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}, {1, 1, 0, 2}, {2, 2, 0, 1}, {2, 0, 0, 2}, {0, 2, 0, 2}, {2, 0, 2, 2},
    {0, 2, 2, 2}, {2, 2, 0, 2}, {0, 0, 2, 2}, {2, 2, 2, 2}, {1, 0, 2, 2}, {2, 0, 1, 1}, {0, 1, 2, 2}, {0, 2, 1, 1},
    {2, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 2}, {0, 2, 0, 1}, {2, 2, 1, 1}, {1, 1, 2, 2}, {1, 0, 1, 0}, {0, 1, 0, 1},
};
static_assert(std::size(box_arms) == 0xDA - 0xB3 + 1);

Glyph pattern(std::uint8_t even, std::uint8_t odd) {
    Glyph g{};
    for (std::size_t r = 0; r < 16; ++r) g[r] = r % 2 == 0 ? even : odd;
    return g;
}

Glyph rows_lit(int top, int bottom, std::uint8_t bits) {
    Glyph g{};
    for (int r = top; r <= bottom; ++r) g[static_cast<std::size_t>(r)] = bits;
    return g;
}

std::array<std::uint8_t, 256 * text_cell_height> build() {
    std::array<Glyph, 256> glyphs{};
    for (std::size_t code = 0; code < 128; ++code) glyphs[code] = ascii(static_cast<char>(code));
    using A = Accent;
    const struct {
        std::uint8_t code;
        Glyph glyph;
    } letters[] = {
        {0x80, with(ascii('C'), A::cedilla)},     {0x81, with(ascii('u'), A::diaeresis)},
        {0x82, with(ascii('e'), A::acute)},       {0x83, with(ascii('a'), A::circumflex)},
        {0x84, with(ascii('a'), A::diaeresis)},   {0x85, with(ascii('a'), A::grave)},
        {0x86, with(ascii('a'), A::ring)},        {0x87, with(ascii('c'), A::cedilla)},
        {0x88, with(ascii('e'), A::circumflex)},  {0x89, with(ascii('e'), A::diaeresis)},
        {0x8A, with(ascii('e'), A::grave)},       {0x8B, with(dotless('i'), A::diaeresis)},
        {0x8C, with(dotless('i'), A::circumflex)}, {0x8D, with(dotless('i'), A::grave)},
        {0x8E, with(low_capital('A'), A::diaeresis, Over::capital)}, {0x8F, with(low_capital('A'), A::ring, Over::capital)},
        {0x90, with(low_capital('E'), A::acute, Over::capital)}, {0x93, with(ascii('o'), A::circumflex)},
        {0x94, with(ascii('o'), A::diaeresis)},   {0x95, with(ascii('o'), A::grave)},
        {0x96, with(ascii('u'), A::circumflex)},  {0x97, with(ascii('u'), A::grave)},
        {0x98, with(ascii('y'), A::diaeresis)},   {0x99, with(low_capital('O'), A::diaeresis, Over::capital)},
        {0x9A, with(low_capital('U'), A::diaeresis, Over::capital)}, {0xA0, with(ascii('a'), A::acute)},
        {0xA1, with(dotless('i'), A::acute)},     {0xA2, with(ascii('o'), A::acute)},
        {0xA3, with(ascii('u'), A::acute)},       {0xA4, with(ascii('n'), A::tilde)},
        {0xA5, with(low_capital('N'), A::tilde, Over::capital)},
    };
    for (const auto& letter : letters) glyphs[letter.code] = letter.glyph;
    for (const DrawnSign& sign : upper_half_signs()) glyphs[sign.code] = sign.rows;
    glyphs[0xB0] = pattern(0x88, 0x22);
    glyphs[0xB1] = pattern(0xAA, 0x55);
    glyphs[0xB2] = pattern(0xEE, 0xBB);
    for (std::size_t i = 0; i < std::size(box_arms); ++i) glyphs[0xB3 + i] = box(box_arms[i]);
    glyphs[0xDB] = rows_lit(0, 15, 0xFF);
    glyphs[0xDC] = rows_lit(8, 15, 0xFF);
    glyphs[0xDD] = rows_lit(0, 15, 0xF0);
    glyphs[0xDE] = rows_lit(0, 15, 0x0F);
    glyphs[0xDF] = rows_lit(0, 7, 0xFF);
    // 0xFF is a blank, as the PC's no-break space.
    std::array<std::uint8_t, 256 * text_cell_height> font{};
    for (std::size_t code = 0; code < 256; ++code)
        for (std::size_t r = 0; r < 16; ++r) font[code * 16 + r] = glyphs[code][r];
    return font;
}

}  // namespace

const std::array<std::uint8_t, 256 * text_cell_height>& font8x16() {
    static const std::array<std::uint8_t, 256 * text_cell_height> font = build();
    return font;
}

std::uint16_t text_cell_row(std::uint8_t code, int row) {
    const std::uint8_t bits = font8x16()[static_cast<std::size_t>(code) * text_cell_height + static_cast<std::size_t>(row)];
    const std::uint16_t ninth = repeats_8th_column(code) ? (bits & 1u) : 0u;
    return static_cast<std::uint16_t>((bits << 1) | ninth);
}

}  // namespace pc
