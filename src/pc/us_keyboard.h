#pragma once
// The US layout of the PC/AT keyboard: the scan code (set 1) each key sends
// and the ASCII code the BIOS stores beside it, with the BIOS's rules for
// Shift, Caps Lock, Ctrl, Alt and Num Lock. Front ends only say which key
// was pressed, by its place on the keyboard; what it types is decided here,
// so the window, the terminal and the page cannot type different things.
#include <cstdint>
#include <optional>

#include "pc/keyboard.h"

namespace pc {

// The keys that type something on their own. Shift, Ctrl, Alt and the lock
// keys are not among them: they only change what the others type. Letters
// and digits come first and in order, so they can be counted through.
enum class Key : std::uint8_t {
    a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w, x, y, z,
    digit_0, digit_1, digit_2, digit_3, digit_4, digit_5, digit_6, digit_7, digit_8, digit_9,
    // The rest of the typewriter block, row by row.
    escape, grave, minus, equals, backspace,
    tab, left_bracket, right_bracket, backslash,
    semicolon, apostrophe, enter,
    comma, period, slash,
    space,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10,
    // The cursor block of the 101-key keyboard, which sends what the keypad
    // sends with Num Lock off.
    insert, del, home, end, page_up, page_down, up, down, left, right,
    // The keypad's digits and point double as cursor keys.
    pad_0, pad_1, pad_2, pad_3, pad_4, pad_5, pad_6, pad_7, pad_8, pad_9, pad_point,
    pad_minus, pad_plus, pad_times, pad_divide, pad_enter,
};

// The shift and lock state a key is pressed with.
struct KeyModifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool caps_lock = false;
    bool num_lock = false;
};

std::uint8_t scan_code(Key key);

// What INT 16h reports for `key` pressed with `modifiers`: Alt leaves the
// scan code alone, Ctrl turns a letter into its control code (Ctrl+A is 01h),
// Caps Lock shifts letters only, and the keypad types its digits only with
// Num Lock on.
Keystroke keystroke(Key key, KeyModifiers modifiers = {});

// 'a' to 'z' (either case), '0' to '9', and 1 to 10 for F1 to F10.
std::optional<Key> letter_key(char letter);
std::optional<Key> digit_key(char digit);
std::optional<Key> function_key(int number);

// The key that types `ascii` by itself, with Shift, or (a control code) with
// Ctrl; the typewriter block's key where the keypad has one too. None for
// codes that no key types.
std::optional<Key> key_typing(std::uint8_t ascii);

}  // namespace pc
