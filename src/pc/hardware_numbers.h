#pragma once
// The PC's own numbers, in one place: the VGA ports a program writes and
// reads, the BIOS video modes, mode 13h's screen, the 64 KiB a 16-bit offset
// reaches, and the keyboard's scan codes. The virtual PC answers to these and
// the programs use them; nothing else writes them out.
#include <cstdint>

namespace pc {

// VGA DAC: pixel mask, read index, write index, data (three components per entry).
inline constexpr std::uint16_t port_dac_pixel_mask = 0x3C6;
inline constexpr std::uint16_t port_dac_read_index = 0x3C7;
inline constexpr std::uint16_t port_dac_write_index = 0x3C8;
inline constexpr std::uint16_t port_dac_data = 0x3C9;
// VGA input status register 1; bit 3 is set during the vertical retrace.
inline constexpr std::uint16_t port_input_status_1 = 0x3DA;
inline constexpr std::uint8_t status_vertical_retrace = 0x08;
// The keyboard controller's data port: the last make or break code.
inline constexpr std::uint16_t port_keyboard_data = 0x60;

// BIOS video modes (INT 10h, AH = 00h).
inline constexpr std::uint8_t mode_text_80x25 = 0x03;
inline constexpr std::uint8_t mode_320x200x256 = 0x13;

// Mode 13h: one byte per pixel, row after row.
inline constexpr std::uint16_t screen_width = 320;
inline constexpr std::uint16_t screen_height = 200;
inline constexpr std::uint32_t screen_bytes = std::uint32_t{screen_width} * screen_height;  // 64,000

// What a segment and a 16-bit offset reach: every offset wraps inside it.
inline constexpr std::uint32_t window_bytes = 65536;

// Keyboard scan codes (set 1, as the BIOS buffer holds them).
inline constexpr std::uint8_t scan_escape = 0x01;
inline constexpr std::uint8_t scan_backspace = 0x0E;
inline constexpr std::uint8_t scan_tab = 0x0F;
inline constexpr std::uint8_t scan_enter = 0x1C;
inline constexpr std::uint8_t scan_space = 0x39;
inline constexpr std::uint8_t scan_up = 0x48;
inline constexpr std::uint8_t scan_left = 0x4B;
inline constexpr std::uint8_t scan_right = 0x4D;
inline constexpr std::uint8_t scan_down = 0x50;

}  // namespace pc
