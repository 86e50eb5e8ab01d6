#pragma once
// What a key on the browser's keyboard types on the PC: the BIOS keystroke
// (scan code of set 1 and ASCII code, US layout, as INT 16h reports them),
// the same as the window's. The key is named by KeyboardEvent.code, which
// names keys by their place on the keyboard, whatever the layout.
#include <cstdint>
#include <optional>
#include <string_view>

#include "pc/keyboard.h"

namespace web {

// KeyboardEvent's modifier state, one bit each, as the page packs them.
namespace modifier {
inline constexpr std::uint32_t shift = 1;
inline constexpr std::uint32_t ctrl = 2;
inline constexpr std::uint32_t alt = 4;
inline constexpr std::uint32_t caps_lock = 8;
inline constexpr std::uint32_t num_lock = 16;
}  // namespace modifier

// The keystroke that pressing the key `code` with `modifiers` puts in the
// BIOS buffer; none for keys that type nothing on their own (Shift, Ctrl,
// Alt, the lock keys) or that a PC keyboard does not have.
std::optional<pc::Keystroke> keystroke_for(std::string_view code, std::uint32_t modifiers);

// What a key going down (`pressed`) or up on the page does to the PC's
// keyboard: a press types its keystroke and holds the key, a release lets
// the key go. Keys the PC does not have do nothing.
void deliver_key(pc::Keyboard& keyboard, std::string_view code, std::uint32_t modifiers, bool pressed);

}  // namespace web
