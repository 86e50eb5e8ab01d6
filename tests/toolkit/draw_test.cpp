// Pixels, spans and ROM-font text on `screen` and `double_buffer`.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "pc/bios_rom.h"
#include "pc/font8x8.h"
#include "support/guest_run.h"
#include "toolkit/draw.h"
#include "toolkit/frame_buffer.h"
#include "toolkit/hardware.h"

using namespace drowsmere;

namespace {

using testing_support::GuestMachine;

constexpr std::uint8_t backdrop = 9;
constexpr std::uint8_t ink = 7;

// Covers the whole 64 KiB window and not just the 64,000 visible bytes, so stray writes below row
// 199 are counted too.
void fill_screen(std::uint8_t value) { std::fill(screen, screen + 65536, value); }

// The row's first pixels as text: '.' untouched, '#' ink, '0' zero.
std::string row_pattern(int y, int count) {
    std::string out;
    for (int x = 0; x < count; ++x) {
        const std::uint8_t v = screen[y * 320 + x];
        // Any other value prints as '?', so an unexpected colour fails the comparison instead of
        // passing for one of the known three.
        out += v == backdrop ? '.' : v == ink ? '#' : v == 0 ? '0' : '?';
    }
    return out;
}

TEST(HlineWords, WholeWordsChangeTheNeighbourAtOddStartsAndEvenEnds) {
    struct Case {
        std::int16_t x1, x2;
        const char* row;  // pixels 0-11 afterwards
    };
    // Pixels are stored in pairs that begin at even columns. For 5..8 the start word puts 0 in
    // pixel 4 and ink in 5, the middle word inks 6 and 7, and the end word puts ink in 8 and 0 in
    // 9.
    constexpr Case cases[] = {
        {4, 9, "....######.."},  // even start, odd end: exactly the span
        {5, 9, "....0#####.."},  // odd start: the pixel to its left becomes 0
        {4, 8, "....#####0.."},  // even end: the pixel to its right becomes 0
        {5, 8, "....0####0.."},
        {5, 5, "....##......"},  // one word: the end's full store replaces the start's
        {4, 4, "....#0......"},  // one word: the end's store leaves the right byte 0
        {3, 4, "..0##0......"},  // two words, no middle
        {0, 11, "############"},
    };
    GuestMachine guest;
    guest.run([&] {
        for (const Case& c : cases) {
            // Repainted for every case, since the zeros and ink of the previous one would show in
            // the pattern.
            fill_screen(backdrop);
            hline_words(c.x1, c.x2, 10, ink);
            EXPECT_EQ(row_pattern(10, 12), c.row) << c.x1 << ".." << c.x2;
            EXPECT_EQ(row_pattern(9, 12), "............");
            EXPECT_EQ(row_pattern(11, 12), "............");
        }
    });
}

TEST(HlineWords, RowsPastTheWindowWrapInsideIt) {
    GuestMachine guest;
    guest.run([] {
        fill_screen(backdrop);
        // Row 204 starts at byte 65,280; its last 64 pixels wrap to offsets 0-63.
        hline_words(0, 319, 204, ink);
        EXPECT_TRUE(std::all_of(screen + 65'280, screen + 65'536, [](std::uint8_t v) { return v == ink; }));
        EXPECT_TRUE(std::all_of(screen, screen + 64, [](std::uint8_t v) { return v == ink; }));
        // These two bytes border the span on either side: the first after the wrapped part, and
        // the last of row 203.
        EXPECT_EQ(screen[64], backdrop);
        EXPECT_EQ(screen[65'279], backdrop);
    });
}

TEST(Spans, CoverFirstToLastInclusive) {
    GuestMachine guest;
    guest.run([] {
        fill_screen(backdrop);
        hline(10, 10, 3, ink);
        EXPECT_EQ(std::count(screen, screen + 65536, ink), 1) << "a one-pixel span";
        EXPECT_EQ(screen[3 * 320 + 10], ink);

        fill_screen(backdrop);
        hline(2, 6, 0, ink);
        EXPECT_EQ(row_pattern(0, 8), "..#####.");

        fill_screen(backdrop);
        vline(5, 8, 17, ink);
        // Comparing two truth values checks both directions at once: rows 5 to 8 must be ink and
        // the others must not be.
        for (int y = 0; y < 12; ++y) EXPECT_EQ(screen[y * 320 + 17] == ink, y >= 5 && y <= 8) << "row " << y;
        EXPECT_EQ(std::count(screen, screen + 65536, ink), 4);

        fill_screen(backdrop);
        hline(6, 5, 0, ink);
        vline(9, 8, 0, ink);
        EXPECT_EQ(std::count(screen, screen + 65536, backdrop), 65536) << "spans given backwards draw nothing";
    });
}

TEST(Pixels, PositionsBecomeSixteenBitOffsets) {
    GuestMachine guest;
    guest.run([] {
        fill_screen(0);
        put_pixel(319, 199, 1);
        EXPECT_EQ(screen[63'999], 1);
        EXPECT_EQ(get_pixel(319, 199), 1);
        // The byte at offset 64 is also pixel (64, 0), which is why the last check of this test
        // reads the 2 back from there.
        put_pixel(0, 205, 2);  // 65,600 wraps to 64
        EXPECT_EQ(screen[64], 2);
        // A column of -1 is not rejected; it lands on the last pixel of the row above.
        put_pixel(-1, 1, 3);  // 320 - 1
        EXPECT_EQ(screen[319], 3);
        EXPECT_EQ(get_pixel(64, 0), 2);
    });
}

// The 8 bytes `code` reads as a signed byte: the font table for 0-127, the
// ROM image below it for 128-255.
const std::uint8_t* expected_glyph(std::uint8_t code) {
    if (code < 128) return pc::font8x8.data() + code * 8;
    // As a signed byte, code 255 is -1, so its glyph is the 8 bytes just before the font.
    return pc::bios_rom() + pc::rom_font_offset - (256 - code) * 8;
}

void expect_cell(const std::uint8_t* surface, int x, int y, std::uint8_t code, bool transparent) {
    const std::uint8_t* rows = expected_glyph(code);
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            // Bit 7 of a glyph byte is the leftmost column. A clear bit gives 0 in an opaque cell
            // and leaves the backdrop in a transparent one, so the surface must hold the backdrop
            // before the draw.
            const std::uint8_t want = (rows[r] & (0x80 >> c)) ? ink : transparent ? backdrop : 0;
            ASSERT_EQ(surface[(y + r) * 320 + x + c], want)
                << "code " << int(code) << (transparent ? " transparent" : " opaque") << " row " << r << " column "
                << c;
        }
    }
}

// The one-pixel ring around a drawn area of `columns` x 8 pixels is untouched.
void expect_ring_untouched(const std::uint8_t* surface, int x, int y, int columns) {
    // Running from -1 to `columns` takes in the four corners. The area must lie at least one pixel
    // inside the surface: with x = 0 the left side would be read from the row above, and with y =
    // 0 the index would be negative.
    for (int c = -1; c <= columns; ++c) {
        EXPECT_EQ(surface[(y - 1) * 320 + x + c], backdrop) << "above, column " << c;
        EXPECT_EQ(surface[(y + 8) * 320 + x + c], backdrop) << "below, column " << c;
    }
    for (int r = 0; r < 8; ++r) {
        EXPECT_EQ(surface[(y + r) * 320 + x - 1], backdrop) << "left, row " << r;
        EXPECT_EQ(surface[(y + r) * 320 + x + columns], backdrop) << "right, row " << r;
    }
}

TEST(DrawChar, OpaquePaintsTheCellTransparentOnlyTheGlyph) {
    GuestMachine guest;
    guest.run([] {
        // Codes from 128 are read relative to this pointer, so its exact place in the ROM matters
        // and not just the glyphs it leads to.
        EXPECT_EQ(rom_font, pc::bios_rom() + 0xFA6E);
        // Code 1 is a control character in ASCII, yet it has a glyph and must be drawn like the
        // printable ones.
        for (std::uint8_t code : {std::uint8_t{'A'}, std::uint8_t{'/'}, std::uint8_t{'g'}, std::uint8_t{1}}) {
            for (bool transparent : {false, true}) {
                fill_screen(backdrop);
                draw_char(20, 30, code, ink, transparent);
                expect_cell(screen, 20, 30, code, transparent);
                expect_ring_untouched(screen, 20, 30, 8);
            }
        }
    });
}

TEST(DrawChar, CodesFrom128ReadTheRomBelowTheFont) {
    GuestMachine guest;
    guest.run([] {
        // These are -128, -63 and -1 as signed bytes, so the glyphs start 1,024, 504 and 8 bytes
        // below the font; the first and last are the ends of the range.
        for (int code : {128, 0xC1, 255}) {
            for (bool transparent : {false, true}) {
                fill_screen(backdrop);
                draw_char(100, 50, static_cast<std::uint8_t>(code), ink, transparent);
                expect_cell(screen, 100, 50, static_cast<std::uint8_t>(code), transparent);
                expect_ring_untouched(screen, 100, 50, 8);
            }
        }
    });
}

TEST(DrawText, PlacesCharactersEightPixelsApart) {
    GuestMachine guest;
    guest.run([] {
        fill_screen(backdrop);
        draw_text(40, 60, ink, "", false);
        EXPECT_EQ(std::count(screen, screen + 65536, backdrop), 65536) << "an empty text draws nothing";

        // No repaint is needed here, as the empty text has just been shown to leave every byte at
        // the backdrop.
        draw_text(40, 60, ink, "Hi!", false);
        expect_cell(screen, 40, 60, 'H', false);
        expect_cell(screen, 48, 60, 'i', false);
        expect_cell(screen, 56, 60, '!', false);
        // Three characters of 8 pixels make one area 24 wide. A single ring around it suffices,
        // because the cell checks cover everything inside.
        expect_ring_untouched(screen, 40, 60, 24);
    });
}

TEST(DbufText, DrawsIntoTheDoubleBufferOnly) {
    GuestMachine guest;
    guest.run([] {
        ASSERT_TRUE(dbuf_alloc(200));
        fill_screen(backdrop);
        // A new block is all zeros, whereas the cell and ring checks expect the backdrop around
        // the glyphs.
        dbuf_clear(backdrop);
        dbuf_draw_text(8, 16, ink, "Ab", true);
        dbuf_draw_char(24, 16, 'c', ink, false);
        // The corner pixel lies outside the ring checked around the text, which begins at column
        // 7, row 15, so the two do not interfere.
        dbuf_put_pixel(0, 0, ink);
        expect_cell(double_buffer.block, 8, 16, 'A', true);
        expect_cell(double_buffer.block, 16, 16, 'b', true);
        expect_cell(double_buffer.block, 24, 16, 'c', false);
        expect_ring_untouched(double_buffer.block, 8, 16, 24);
        EXPECT_EQ(double_buffer.block[0], ink);
        EXPECT_EQ(std::count(screen, screen + 65536, backdrop), 65536);
        dbuf_free();
    });
}

// dbuf_alloc is not called in this test. The three calls must do nothing at all, and in particular
// must not fall back to drawing on the screen.
TEST(DbufText, NothingHappensWithoutABlock) {
    GuestMachine guest;
    guest.run([] {
        fill_screen(backdrop);
        dbuf_put_pixel(1, 1, ink);
        dbuf_draw_char(0, 0, 'A', ink, false);
        dbuf_draw_text(0, 0, ink, "text", false);
        EXPECT_EQ(std::count(screen, screen + 65536, backdrop), 65536);
    });
}

}  // namespace
