/*
 * Holds what the display shows and changes it in two ways: a mode set, and console text, which
 * goes through put_char one character at a time into pairs of character and attribute bytes. The
 * graphics window lives outside the card object, so all cards share it and constructing one clears
 * it.
 */
#include "pc/video_card.h"

#include <algorithm>

#include "pc/default_palette.h"

namespace pc {

std::uint8_t* graphics_window() {
    alignas(64) static std::array<std::uint8_t, window_bytes> window{};
    return window.data();
}

// Setting the text mode clears the graphics window and the text page.
VideoCard::VideoCard() { set_mode(mode_text_80x25); }

std::span<std::uint8_t, window_bytes> VideoCard::graphics() const {
    return std::span<std::uint8_t, window_bytes>(graphics_window(), window_bytes);
}

void VideoCard::set_mode(std::uint8_t requested) {
    const bool keep_memory = requested & 0x80;
    const std::uint8_t mode = requested & 0x7F;
    // With the keep bit stripped, 93h asks for mode 13h and keeps the memory. A mode refused here
    // leaves all state as it was.
    if (mode != mode_text_80x25 && mode != mode_320x200x256) return;
    mode_ = mode;
    if (!keep_memory) {
        std::fill_n(graphics_window(), window_bytes, std::uint8_t{0});
        clear_text();
    }
    // The cursor and palette are reset even when the memory is kept.
    cursor_column_ = cursor_row_ = 0;
    dac_.load(vga_default_palette());
    dac_.write_mask(0xFF);
}

void VideoCard::clear_text() {
    for (std::size_t i = 0; i < text_.size(); i += 2) {
        text_[i] = ' ';
        text_[i + 1] = text_default_attribute;
    }
}

void VideoCard::scroll_up() {
    constexpr std::size_t row_bytes = text_columns * 2;
    // A forward copy suits this overlap, since the destination starts before the source.
    std::copy(text_.begin() + row_bytes, text_.end(), text_.begin());
    for (std::size_t i = text_.size() - row_bytes; i < text_.size(); i += 2) {
        text_[i] = ' ';
        text_[i + 1] = text_default_attribute;
    }
}

void VideoCard::put_char(char c) {
    // The C runtime turns "\n" into CR LF on the console, so a line feed also
    // returns the cursor to the first column.
    switch (c) {
        case '\n': cursor_column_ = 0; ++cursor_row_; break;
        case '\r': cursor_column_ = 0; break;
        case '\b': if (cursor_column_ > 0) --cursor_column_; break;
        case '\a': break;
        // From column 10 the next stop is 16; from 75 it is 80, which the check below wraps to the
        // next row.
        case '\t': cursor_column_ = std::min(text_columns, (cursor_column_ / 8 + 1) * 8); break;
        default: {
            const std::size_t at = static_cast<std::size_t>(cursor_row_ * text_columns + cursor_column_) * 2;
            text_[at] = static_cast<std::uint8_t>(c);
            text_[at + 1] = text_default_attribute;
            ++cursor_column_;
        }
    }
    // These two checks bring the cursor back inside 80 by 25, so the next character's offset is at
    // most (24 * 80 + 79) * 2 = 3998 in the 4000-byte page.
    if (cursor_column_ >= text_columns) {
        cursor_column_ = 0;
        ++cursor_row_;
    }
    if (cursor_row_ >= text_rows) {
        scroll_up();
        cursor_row_ = text_rows - 1;
    }
}

void VideoCard::teletype(std::string_view text) {
    // In graphics mode the text is dropped and the cursor stays put.
    if (mode_ != mode_text_80x25) return;
    for (char c : text) put_char(c);
}

}  // namespace pc
