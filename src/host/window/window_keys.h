#pragma once
// What a key on the desktop's keyboard types on the PC: the BIOS keystroke
// (scan code of set 1 and ASCII code, US layout, as INT 16h reports them),
// and which keys the window keeps for itself.
#include <SDL_keyboard.h>

#include <optional>
#include <unordered_map>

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

// Whose each key that is down is, from its press to its release: the
// window's, when it acted on the press or kept it from a paused PC, or the
// program's, when the PC was given it. A release goes where its press went,
// so the program never sees a key come up that it never saw go down, and a
// key it was given comes up for it even while paused.
class KeyOwners {
public:
    enum class Owner { nobody, window, program };

    // Who has the key now; nobody for a key not down or whose press was missed.
    Owner owner(SDL_Scancode key) const;
    // Given to nobody, the key is forgotten.
    void pressed(SDL_Scancode key, Owner owner);
    // Whether the release of `key` goes to the program; the key is up after.
    // A key given to a machine since left behind (a going back while paused
    // plays the run on another) goes to the machine now running only when
    // that one holds it too (`held_now`).
    bool release_to_program(SDL_Scancode key, bool held_now);
    // Another machine now plays the run.
    void machine_replaced();

private:
    enum class State { window, program, program_of_earlier_machine };
    std::unordered_map<SDL_Scancode, State> down_;
};

}  // namespace host
