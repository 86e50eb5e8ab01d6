#pragma once
// The VGA card's state: the current mode, the 64 KiB graphics window at A000h,
// the 80x25 text page at B800h with its cursor, and the DAC.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "pc/dac.h"
#include "pc/hardware_numbers.h"

namespace pc {

inline constexpr int text_columns = 80;
inline constexpr int text_rows = 25;
inline constexpr std::size_t text_page_bytes = text_columns * text_rows * 2;
inline constexpr std::size_t graphics_bytes = screen_bytes;
inline constexpr std::uint8_t text_default_attribute = 0x07;

// The graphics window is one fixed block for the whole process, so a pointer
// to it (the toolkit's `screen`) never changes; any 16-bit offset stays inside.
std::uint8_t* graphics_window();

class VideoCard {
public:
    VideoCard();

    // INT 10h, AH = 00h. Modes other than 03h and 13h are ignored, as a BIOS
    // without them would. Bit 7 of the mode asks to keep the display memory.
    void set_mode(std::uint8_t mode);
    std::uint8_t mode() const { return mode_; }

    Dac& dac() { return dac_; }
    const Dac& dac() const { return dac_; }

    std::span<std::uint8_t, window_bytes> graphics() const;
    std::span<const std::uint8_t, text_page_bytes> text_page() const { return text_; }

    // DOS console output through the BIOS teletype: only text mode shows it.
    void teletype(std::string_view text);
    int cursor_column() const { return cursor_column_; }
    int cursor_row() const { return cursor_row_; }

private:
    void clear_text();
    void put_char(char c);
    void scroll_up();

    std::uint8_t mode_ = mode_text_80x25;
    Dac dac_;
    std::array<std::uint8_t, text_page_bytes> text_{};
    int cursor_column_ = 0;
    int cursor_row_ = 0;
};

}  // namespace pc
