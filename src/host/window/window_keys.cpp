/*
 * Turns SDL key positions into PC keystrokes or window commands, and remembers who was given each
 * key that is down. The two translations depend on their arguments alone and do not consult each
 * other, so the caller chooses between them. KeyOwners carries the state: pressed records the
 * choice, release_to_program uses it up at the release, and machine_replaced marks the program's
 * keys in between, so that a later release is judged by what the new machine holds.
 */
#include "host/window/window_keys.h"

#include "pc/us_keyboard.h"

namespace host {
namespace {

using pc::Key;

// The keys that are not letters, digits or F1 to F10, by SDL_Scancode,
// which names keys by their place on the keyboard, whatever the layout.
struct NamedKey {
    SDL_Scancode code;
    Key key;
};

// Searched from the top by pc_key_at once the runs of letters, digits and function keys are ruled
// out. A key in neither place gives no PC key, and so no keystroke.
constexpr NamedKey other_keys[] = {
    {SDL_SCANCODE_ESCAPE, Key::escape},
    {SDL_SCANCODE_GRAVE, Key::grave},
    {SDL_SCANCODE_MINUS, Key::minus},
    {SDL_SCANCODE_EQUALS, Key::equals},
    {SDL_SCANCODE_BACKSPACE, Key::backspace},
    {SDL_SCANCODE_TAB, Key::tab},
    {SDL_SCANCODE_LEFTBRACKET, Key::left_bracket},
    {SDL_SCANCODE_RIGHTBRACKET, Key::right_bracket},
    {SDL_SCANCODE_BACKSLASH, Key::backslash},
    {SDL_SCANCODE_SEMICOLON, Key::semicolon},
    {SDL_SCANCODE_APOSTROPHE, Key::apostrophe},
    {SDL_SCANCODE_RETURN, Key::enter},
    {SDL_SCANCODE_COMMA, Key::comma},
    {SDL_SCANCODE_PERIOD, Key::period},
    {SDL_SCANCODE_SLASH, Key::slash},
    {SDL_SCANCODE_SPACE, Key::space},
    {SDL_SCANCODE_INSERT, Key::insert},
    {SDL_SCANCODE_DELETE, Key::del},
    {SDL_SCANCODE_HOME, Key::home},
    {SDL_SCANCODE_END, Key::end},
    {SDL_SCANCODE_PAGEUP, Key::page_up},
    {SDL_SCANCODE_PAGEDOWN, Key::page_down},
    {SDL_SCANCODE_UP, Key::up},
    {SDL_SCANCODE_DOWN, Key::down},
    {SDL_SCANCODE_LEFT, Key::left},
    {SDL_SCANCODE_RIGHT, Key::right},
    {SDL_SCANCODE_KP_0, Key::pad_0},
    {SDL_SCANCODE_KP_1, Key::pad_1},
    {SDL_SCANCODE_KP_2, Key::pad_2},
    {SDL_SCANCODE_KP_3, Key::pad_3},
    {SDL_SCANCODE_KP_4, Key::pad_4},
    {SDL_SCANCODE_KP_5, Key::pad_5},
    {SDL_SCANCODE_KP_6, Key::pad_6},
    {SDL_SCANCODE_KP_7, Key::pad_7},
    {SDL_SCANCODE_KP_8, Key::pad_8},
    {SDL_SCANCODE_KP_9, Key::pad_9},
    {SDL_SCANCODE_KP_PERIOD, Key::pad_point},
    {SDL_SCANCODE_KP_MINUS, Key::pad_minus},
    {SDL_SCANCODE_KP_PLUS, Key::pad_plus},
    {SDL_SCANCODE_KP_MULTIPLY, Key::pad_times},
    {SDL_SCANCODE_KP_DIVIDE, Key::pad_divide},
    {SDL_SCANCODE_KP_ENTER, Key::pad_enter},
};

// Works by distance from the start of a run: SDL_SCANCODE_C is 2 past A, giving 'c'. The letter is
// lower case here because Shift and Caps Lock are passed on separately by keystroke_for.
std::optional<Key> pc_key_at(SDL_Scancode code) {
    // SDL numbers the letters A to Z, the digits 1 to 9 then 0, and F1 to
    // F10 each in a run.
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return pc::letter_key(static_cast<char>('a' + (code - SDL_SCANCODE_A)));
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return pc::digit_key(static_cast<char>('1' + (code - SDL_SCANCODE_1)));
    // Apart from the other digits because SDL puts 0 after 9, so counting on from '1' would not
    // reach it.
    if (code == SDL_SCANCODE_0) return Key::digit_0;
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F10) return pc::function_key(1 + (code - SDL_SCANCODE_F1));
    for (const NamedKey& named : other_keys)
        if (named.code == code) return named.key;
    return std::nullopt;
}

}  // namespace

// Each KMOD mask for Shift, Ctrl and Alt covers the left and the right key, so either one sets the
// flag. The Caps Lock and Num Lock bits tell whether the lock is on, not whether its key is down.
std::optional<pc::Keystroke> keystroke_for(SDL_Scancode key, Uint16 modifiers) {
    const std::optional<Key> pc_key = pc_key_at(key);
    if (!pc_key) return std::nullopt;
    return pc::keystroke(*pc_key, {.shift = (modifiers & KMOD_SHIFT) != 0,
                                   .ctrl = (modifiers & KMOD_CTRL) != 0,
                                   .alt = (modifiers & KMOD_ALT) != 0,
                                   .caps_lock = (modifiers & KMOD_CAPS) != 0,
                                   .num_lock = (modifiers & KMOD_NUM) != 0});
}

WindowCommand window_command_for(SDL_Scancode key, Uint16 modifiers, bool paused) {
    if (key == SDL_SCANCODE_F11) return WindowCommand::toggle_fullscreen;
    if (key == SDL_SCANCODE_F12) return WindowCommand::screenshot;
    // Tested before the paused keys so that the same key both stops and restarts the clock.
    if (key == SDL_SCANCODE_PAUSE || key == SDL_SCANCODE_F9) return WindowCommand::toggle_pause;
    // Modifiers are not looked at here, so Shift+Right steps just as Right does. Other keys break
    // out of the switch rather than return, which keeps Alt+Enter working while paused.
    if (paused) {
        switch (key) {
            case SDL_SCANCODE_F10:
            case SDL_SCANCODE_RIGHT: return WindowCommand::step_retrace;
            case SDL_SCANCODE_LEFT: return WindowCommand::step_back;
            case SDL_SCANCODE_PAGEDOWN: return WindowCommand::second_forward;
            case SDL_SCANCODE_PAGEUP: return WindowCommand::second_back;
            case SDL_SCANCODE_HOME: return WindowCommand::to_start;
            default: break;
        }
    }
    if ((key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER) && (modifiers & KMOD_ALT))
        return WindowCommand::toggle_fullscreen;
    return WindowCommand::none;
}

KeyOwners::Owner KeyOwners::owner(SDL_Scancode key) const {
    const auto found = down_.find(key);
    if (found == down_.end()) return Owner::nobody;
    // A key given to an earlier machine still counts as the program's here; only
    // release_to_program tells the two apart.
    return found->second == State::window ? Owner::window : Owner::program;
}

// Overwrites whatever was recorded for the key. One marked as an earlier machine's becomes the
// running machine's again when it is pressed for the program.
void KeyOwners::pressed(SDL_Scancode key, Owner owner) {
    switch (owner) {
        case Owner::nobody: down_.erase(key); return;
        case Owner::window: down_[key] = State::window; return;
        case Owner::program: down_[key] = State::program; return;
    }
}

bool KeyOwners::release_to_program(SDL_Scancode key, bool held_now) {
    const auto found = down_.find(key);
    if (found == down_.end()) return false;
    // Copied before the erase, which makes `found` invalid. The entry goes whatever the answer, so
    // a second release without a press gives false. A key pressed for the program before
    // machine_replaced gives true here only if held_now is true; one the window took gives false
    // either way.
    const State state = found->second;
    down_.erase(found);
    return state == State::program || (state == State::program_of_earlier_machine && held_now);
}

// Keys stay in the map, since they are still down on the desktop. The window's keep their owner,
// and those already marked are left as they are, so several replacements during one press act as
// one.
void KeyOwners::machine_replaced() {
    for (auto& [key, state] : down_)
        if (state == State::program) state = State::program_of_earlier_machine;
}

}  // namespace host
