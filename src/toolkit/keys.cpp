/*
 * Forwards keyboard queries to the platform layer; a peek with a null pointer only reports whether
 * a keystroke waits.
 */
#include "toolkit/keys.h"

#include "pc/platform.h"

namespace drowsmere {

std::uint16_t read_key() { return pc::bios_read_key(); }

bool peek_key(std::uint16_t* key) {
    const auto next = pc::bios_peek_key();
    if (next && key) *key = *next;
    return next.has_value();
}

bool key_down(std::uint8_t scan) { return pc::keyboard_key_held(scan); }

}  // namespace drowsmere
