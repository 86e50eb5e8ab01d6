#pragma once
// What a key on the desktop's keyboard types on the PC: the BIOS keystroke
// (scan code of set 1 and ASCII code, US layout, as INT 16h reports them),
// and which keys the window keeps for itself.
#include <SDL_keyboard.h>

#include <optional>

#include "pc/keyboard.h"

namespace host {

// The keystroke that pressing `key` with `modifiers` puts in the BIOS
// buffer; none for keys that type nothing on their own (Shift, Ctrl, Alt,
// the lock keys) or that a PC keyboard does not have.
std::optional<pc::Keystroke> keystroke_for(SDL_Scancode key, Uint16 modifiers);

enum class WindowCommand { none, toggle_fullscreen, screenshot };

// F11 and Alt+Enter switch full screen, F12 saves a screenshot; the program
// never sees those.
WindowCommand window_command_for(SDL_Scancode key, Uint16 modifiers);

}  // namespace host
