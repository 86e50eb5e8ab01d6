/*
 * Turns a browser key event's code and modifier bits into a PC keystroke and hands it to the
 * machine's keyboard. The code names a key's place, not the character typed, so the result follows
 * the US layout whatever layout the person uses. Letters, digits and function keys are recognised
 * by pattern, the rest through a table; a code found in neither is dropped.
 */
#include "web/web_keys.h"

#include "pc/us_keyboard.h"

namespace web {
namespace {

using pc::Key;

// The keys that are not letters, digits or F1 to F10, by KeyboardEvent.code.
struct NamedKey {
    std::string_view code;
    Key key;
};

// Searched from the top for an exact match, so the order is free but each code should appear once.
// Keypad keys have entries of their own, apart from the digits and arrows that share their
// captions.
constexpr NamedKey other_keys[] = {
    {"Escape", Key::escape},
    {"Backquote", Key::grave},
    {"Minus", Key::minus},
    {"Equal", Key::equals},
    {"Backspace", Key::backspace},
    {"Tab", Key::tab},
    {"BracketLeft", Key::left_bracket},
    {"BracketRight", Key::right_bracket},
    {"Backslash", Key::backslash},
    {"Semicolon", Key::semicolon},
    {"Quote", Key::apostrophe},
    {"Enter", Key::enter},
    {"Comma", Key::comma},
    {"Period", Key::period},
    {"Slash", Key::slash},
    {"Space", Key::space},
    {"Insert", Key::insert},
    {"Delete", Key::del},
    {"Home", Key::home},
    {"End", Key::end},
    {"PageUp", Key::page_up},
    {"PageDown", Key::page_down},
    {"ArrowUp", Key::up},
    {"ArrowDown", Key::down},
    {"ArrowLeft", Key::left},
    {"ArrowRight", Key::right},
    {"Numpad0", Key::pad_0},
    {"Numpad1", Key::pad_1},
    {"Numpad2", Key::pad_2},
    {"Numpad3", Key::pad_3},
    {"Numpad4", Key::pad_4},
    {"Numpad5", Key::pad_5},
    {"Numpad6", Key::pad_6},
    {"Numpad7", Key::pad_7},
    {"Numpad8", Key::pad_8},
    {"Numpad9", Key::pad_9},
    {"NumpadDecimal", Key::pad_point},
    {"NumpadSubtract", Key::pad_minus},
    {"NumpadAdd", Key::pad_plus},
    {"NumpadMultiply", Key::pad_times},
    {"NumpadDivide", Key::pad_divide},
    {"NumpadEnter", Key::pad_enter},
};

// "KeyQ" -> "Q", "Digit7" -> "7", "F10" -> "10"; empty for any other code.
std::string_view after(std::string_view code, std::string_view prefix) {
    // A code equal to the bare prefix also gives an empty result, so callers need only test the
    // length of what is left.
    if (code.size() <= prefix.size() || code.substr(0, prefix.size()) != prefix) return {};
    return code.substr(prefix.size());
}

std::optional<Key> pc_key_named(std::string_view code) {
    // The letters' and digits' codes name the key by its US caption.
    if (const std::string_view letter = after(code, "Key"); letter.size() == 1 && letter[0] >= 'A' && letter[0] <= 'Z')
        return pc::letter_key(letter[0]);
    if (const std::string_view digit = after(code, "Digit"); digit.size() == 1) return pc::digit_key(digit[0]);
    // One digit only, so "F10" falls through to its own line below, and "F11" and "F12" end up as
    // no key.
    if (const std::string_view number = after(code, "F"); number.size() == 1 && number[0] >= '1' && number[0] <= '9')
        return pc::function_key(number[0] - '0');
    if (code == "F10") return Key::f10;
    for (const NamedKey& named : other_keys)
        if (named.code == code) return named.key;
    return std::nullopt;
}

}  // namespace

// Empty for a code that names no PC key. WebDisplay also calls this before delivering a press, to
// tell whether the key gives the run a new course.
std::optional<pc::Keystroke> keystroke_for(std::string_view code, std::uint32_t modifiers) {
    const std::optional<Key> pc_key = pc_key_named(code);
    if (!pc_key) return std::nullopt;
    return pc::keystroke(*pc_key, {.shift = (modifiers & modifier::shift) != 0,
                                   .ctrl = (modifiers & modifier::ctrl) != 0,
                                   .alt = (modifiers & modifier::alt) != 0,
                                   .caps_lock = (modifiers & modifier::caps_lock) != 0,
                                   .num_lock = (modifiers & modifier::num_lock) != 0});
}

// Presses and releases go through the same lookup, so a key that was ignored going down is ignored
// coming up as well. A release passes on the scan code alone.
void deliver_key(pc::Keyboard& keyboard, std::string_view code, std::uint32_t modifiers, bool pressed) {
    const std::optional<pc::Keystroke> key = keystroke_for(code, modifiers);
    if (!key) return;
    if (pressed)
        keyboard.press(*key);
    else
        keyboard.release(key->scan_code);
}

}  // namespace web
