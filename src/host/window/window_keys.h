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

enum class WindowCommand { none, toggle_fullscreen, screenshot, toggle_pause, step_retrace };

// F11 and Alt+Enter switch full screen, F12 saves a screenshot, Pause (or F9,
// for keyboards without one) stops and restarts the show's clock, and while
// it is stopped F10 moves the show on by one retrace; the program never sees
// those. F10 is the program's own key while the show runs.
WindowCommand window_command_for(SDL_Scancode key, Uint16 modifiers, bool paused = false);

}  // namespace host
