/*
 * Free functions stand in for a PC's ports, BIOS and DOS, each passing its arguments on and
 * handing back the answer. Nearly all of them look up current_machine() afresh on each call and
 * keep no state here, so they act on whichever machine is current at that moment. The font and the
 * graphics window are fetched without it.
 */
#include "pc/platform.h"

#include "pc/bios_rom.h"
#include "pc/machine.h"

namespace pc {
namespace {

// INT 16h gives a keystroke in AX: the scan code in AH, the ASCII code in AL.
std::uint16_t bios_word(Keystroke key) { return static_cast<std::uint16_t>(key.scan_code << 8 | key.ascii); }

}  // namespace

std::uint8_t in_port(std::uint16_t port) { return current_machine().in(port); }
void out_port(std::uint16_t port, std::uint8_t value) { current_machine().out(port, value); }
void bios_set_video_mode(std::uint8_t mode) { current_machine().set_video_mode(mode); }
std::uint16_t bios_tick_count() { return current_machine().read_tick_count(); }
const std::uint8_t* bios_font() { return bios_rom_font(); }
std::uint8_t* video_memory() { return graphics_window(); }
// The A key unshifted, scan code 1Eh and ASCII 61h, comes back as 1E61h.
std::uint16_t bios_read_key() { return bios_word(current_machine().read_key()); }
// An empty buffer gives nullopt, not 0; a waiting key is packed just as bios_read_key packs it, so
// the two results can be compared.
std::optional<std::uint16_t> bios_peek_key() {
    const std::optional<Keystroke> key = current_machine().peek_key();
    if (!key) return std::nullopt;
    return bios_word(*key);
}
bool keyboard_key_held(std::uint8_t scan_code) { return current_machine().key_held(scan_code); }
bool dos_key_waiting() { return current_machine().key_waiting(); }
std::uint8_t* dos_allocate(std::uint32_t bytes) { return current_machine().allocate(bytes); }
void dos_release(std::uint8_t* block) { current_machine().release(block); }
int dos_open(std::string_view name) { return current_machine().open_file(name); }
bool dos_file_exists(std::string_view name) { return current_machine().file_exists(name); }
void dos_close(int handle) { current_machine().close_file(handle); }
int dos_read_byte(int handle) { return current_machine().read_file_byte(handle); }
std::size_t dos_read(int handle, std::span<std::uint8_t> into) { return current_machine().read_file(handle, into); }
bool dos_seek_from_end(int handle, std::int64_t offset) { return current_machine().seek_file_from_end(handle, offset); }
void dos_print(std::string_view text) { current_machine().print(text); }
// Machine::exit must not come back, because the header declares this function [[noreturn]].
void dos_exit(int status) { current_machine().exit(status); }

}  // namespace pc
