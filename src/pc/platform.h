#pragma once
// What a real-mode DOS program sees of its PC: I/O ports, the BIOS video and
// tick services, the ROM font, video memory, and the DOS console, memory,
// file and exit services. Every call goes to the current machine.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace pc {

std::uint8_t in_port(std::uint16_t port);
void out_port(std::uint16_t port, std::uint8_t value);

// INT 10h, AH = 00h: set video mode.
void bios_set_video_mode(std::uint8_t mode);
// The low word of the BIOS timer tick count at 0040:006Ch.
std::uint16_t bios_tick_count();
// F000:FA6Eh, the 8x8 font for codes 0-127 inside the 64 KiB ROM image.
const std::uint8_t* bios_font();
// A000:0000h, the 64 KiB graphics window.
std::uint8_t* video_memory();

// INT 16h, AH = 00h: waits for a keystroke and takes it from the BIOS
// buffer; the scan code in the high byte, the ASCII code in the low byte.
std::uint16_t bios_read_key();
// INT 16h, AH = 01h: the next keystroke, as bios_read_key gives it, left in
// the buffer; none when the buffer is empty.
std::optional<std::uint16_t> bios_peek_key();
// Whether the key with this scan code is down, from the make and break
// codes of port 60h, as a keyboard interrupt handler keeps them.
bool keyboard_key_held(std::uint8_t scan_code);
// INT 21h, AH = 0Bh: is a keystroke waiting? The keystroke stays in the buffer.
bool dos_key_waiting();
// A block of `bytes` from conventional memory, or null. Any 16-bit offset
// from the returned pointer stays inside the block's 64 KiB window.
std::uint8_t* dos_allocate(std::uint32_t bytes);
void dos_release(std::uint8_t* block);
// A handle, or -1 when the file cannot be opened for reading.
int dos_open(std::string_view name);
// Whether `name` would open, without counting it missing when it would not.
bool dos_file_exists(std::string_view name);
void dos_close(int handle);
// The next byte, or -1 at end of file.
int dos_read_byte(int handle);
// INT 21h, AH = 3Fh: up to `into.size()` bytes into `into`; the count read,
// short only at end of file or for a handle that is not open. The bytes are those that as many dos_read_byte
// calls would give.
std::size_t dos_read(int handle, std::span<std::uint8_t> into);
bool dos_seek_from_end(int handle, std::int64_t offset);
// Standard output.
void dos_print(std::string_view text);
[[noreturn]] void dos_exit(int status);

}  // namespace pc
