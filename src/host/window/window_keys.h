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

enum class WindowCommand {
    none,
    toggle_fullscreen,
    screenshot,
    toggle_pause,
    step_retrace,
    step_back,
    second_forward,
    second_back,
    to_start,
};

// F11 and Alt+Enter switch full screen, F12 saves a screenshot, Pause (or F9,
// for keyboards without one) stops and restarts the show's clock, and while
// it is stopped F10 or Right moves the show on by one retrace, Left back by
// one, Page Down and Page Up on and back by a second, Home to the start; the
// program never sees those. F10, the arrows, the page keys and Home are the
// program's own keys while the show runs.
WindowCommand window_command_for(SDL_Scancode key, Uint16 modifiers, bool paused = false);

}  // namespace host
