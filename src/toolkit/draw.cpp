/*
 * Plots pixels, spans and 8x8 glyphs on the screen or the double buffer. The screen and dbuf text
 * calls share the same glyph and string helpers and differ only in the surface they pass; the dbuf
 * calls check for a block first. Positions become 16-bit offsets through pixel_offset, and later
 * steps along a row or column are cut to 16 bits again, so every store stays inside the 64 KiB
 * window.
 */
#include "toolkit/draw.h"

#include "pc/platform.h"
#include "toolkit/frame_buffer.h"
#include "toolkit/hardware.h"

namespace drowsmere {

const std::uint8_t* const rom_font = pc::bios_font();

namespace {

// Each surface is a 64 KiB window: every access goes through a 16-bit offset.
void store(std::uint8_t* surface, std::uint16_t offset, std::uint8_t index) { surface[offset] = index; }

// A 16-bit store; the lower byte is the even (left) pixel. Word offsets are
// even, so a word never straddles the end of the window.
void store_word(std::uint8_t* surface, std::uint16_t word, std::uint8_t lower, std::uint8_t upper) {
    // Doubling in 16 bits drops the word number's top bit, so word 32,768 lands on offset 0 again.
    const auto offset = static_cast<std::uint16_t>(word * 2);
    surface[offset] = lower;
    surface[static_cast<std::uint16_t>(offset + 1)] = upper;
}

// Code 200 is -56 as a signed byte, so its eight rows start 448 bytes below rom_font.
const std::uint8_t* glyph(std::uint8_t code) {
    // The code is a signed byte: 128-255 reach below the table, still inside the ROM.
    return rom_font + static_cast<std::int8_t>(code) * 8;
}

void draw_char_on(std::uint8_t* surface, std::int16_t x, std::int16_t y, std::uint8_t code, std::uint8_t index,
                  bool transparent) {
    const std::uint8_t* rows = glyph(code);
    // Only the offset is carried from row to row, with no column check: a glyph at x = 316 puts
    // its right four columns at the start of the next line.
    std::uint16_t line = pixel_offset(x, y);
    for (int row = 0; row < 8; ++row, line = static_cast<std::uint16_t>(line + screen_width)) {
        for (int column = 0; column < 8; ++column) {
            const auto offset = static_cast<std::uint16_t>(line + column);
            if (rows[row] & (0x80 >> column))
                store(surface, offset, index);
            else if (!transparent)
                store(surface, offset, 0);
        }
    }
}

void draw_text_on(std::uint8_t* surface, std::int16_t x, std::int16_t y, std::uint8_t index, const char* text,
                  bool transparent) {
    for (int i = 0; text[i] != '\0'; ++i) {
        // Narrowing to 16 bits loses nothing here, because pixel_offset works modulo 65,536 as
        // well. The text itself must not be null.
        const auto left = static_cast<std::int16_t>(x + 8 * i);
        draw_char_on(surface, left, y, static_cast<std::uint8_t>(text[i]), index, transparent);
    }
}

}  // namespace

void put_pixel(std::int16_t x, std::int16_t y, std::uint8_t index) { store(screen, pixel_offset(x, y), index); }

std::uint8_t get_pixel(std::int16_t x, std::int16_t y) { return screen[pixel_offset(x, y)]; }

void dbuf_put_pixel(std::int16_t x, std::int16_t y, std::uint8_t index) {
    if (double_buffer.block) store(double_buffer.block, pixel_offset(x, y), index);
}

void hline(std::int16_t x1, std::int16_t x2, std::int16_t y, std::uint8_t index) {
    if (x1 > x2) return;
    const std::uint16_t start = pixel_offset(x1, y);
    // The offset simply counts on, so a span running past column 319 continues on the next row.
    for (int i = 0; i <= x2 - x1; ++i) store(screen, static_cast<std::uint16_t>(start + i), index);
}

void vline(std::int16_t y1, std::int16_t y2, std::int16_t x, std::uint8_t index) {
    if (y1 > y2) return;
    std::uint16_t offset = pixel_offset(x, y1);
    for (int i = 0; i <= y2 - y1; ++i, offset = static_cast<std::uint16_t>(offset + screen_width))
        store(screen, offset, index);
}

void hline_words(std::int16_t x1, std::int16_t x2, std::int16_t y, std::uint8_t index) {
    constexpr std::uint16_t words_per_row = screen_width / 2;
    // The row start is counted in words, 160 to a row. Its wrap at 65,536 words is harmless, since
    // store_word's doubling keeps only the low 15 bits: y = -1 gives the same bytes as
    // pixel_offset would.
    const auto row = static_cast<std::uint16_t>(static_cast<std::uint16_t>(y) * words_per_row);
    const int first = x1 >> 1;  // arithmetic shift: halving rounds toward minus infinity
    const int last = x2 >> 1;
    auto word = [&](int w) { return static_cast<std::uint16_t>(row + w); };

    // The two end words are stored whole, so they touch a neighbour pixel. With x1 = 3 and x2 = 6
    // the words are 1 to 3: pixel 2 becomes 0, pixels 3 to 6 take the index and pixel 7 becomes 0.
    if (x1 & 1)
        store_word(screen, word(first), 0, index);
    else
        store_word(screen, word(first), index, index);
    for (int w = first + 1; w < last; ++w) store_word(screen, word(w), index, index);
    // With first == last this store replaces the one above.
    if (x2 & 1)
        store_word(screen, word(last), index, index);
    else
        store_word(screen, word(last), index, 0);
}

void draw_char(std::int16_t x, std::int16_t y, std::uint8_t code, std::uint8_t index, bool transparent) {
    draw_char_on(screen, x, y, code, index, transparent);
}

void draw_text(std::int16_t x, std::int16_t y, std::uint8_t index, const char* text, bool transparent) {
    draw_text_on(screen, x, y, index, text, transparent);
}

void dbuf_draw_char(std::int16_t x, std::int16_t y, std::uint8_t code, std::uint8_t index, bool transparent) {
    if (double_buffer.block) draw_char_on(double_buffer.block, x, y, code, index, transparent);
}

void dbuf_draw_text(std::int16_t x, std::int16_t y, std::uint8_t index, const char* text, bool transparent) {
    if (double_buffer.block) draw_text_on(double_buffer.block, x, y, index, text, transparent);
}

}  // namespace drowsmere
