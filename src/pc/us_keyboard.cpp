#include "pc/us_keyboard.h"

#include <array>
#include <cstddef>

#include "pc/hardware_numbers.h"

namespace pc {
namespace {

struct KeyCap {
    std::uint8_t scan = 0;
    std::uint8_t plain = 0;    // ASCII unshifted; 0 for keys that type no character
    std::uint8_t shifted = 0;  // with Shift, or for the keypad's digits with Num Lock
};

constexpr std::size_t key_count = static_cast<std::size_t>(Key::pad_enter) + 1;

constexpr std::size_t at(Key key) { return static_cast<std::size_t>(key); }

constexpr Key key_at(std::size_t index) { return static_cast<Key>(index); }

constexpr std::array<KeyCap, key_count> make_caps() {
    std::array<KeyCap, key_count> caps{};
    // Set 1 numbers the keys of the PC's first keyboard by place, so the
    // letters' codes follow the rows, not the alphabet.
    constexpr std::uint8_t letter_scans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                               0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                               0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    for (std::size_t i = 0; i < 26; ++i)
        caps[at(Key::a) + i] = {letter_scans[i], static_cast<std::uint8_t>('a' + i), static_cast<std::uint8_t>('A' + i)};
    // 1 to 9 then 0 along the top row, from 02h.
    constexpr char digits_shifted[] = ")!@#$%^&*(";
    for (std::size_t i = 0; i < 10; ++i)
        caps[at(Key::digit_0) + i] = {static_cast<std::uint8_t>(i == 0 ? 0x0B : 0x01 + i),
                                      static_cast<std::uint8_t>('0' + i), static_cast<std::uint8_t>(digits_shifted[i])};
    caps[at(Key::escape)] = {scan_escape, 0x1B, 0x1B};
    caps[at(Key::grave)] = {0x29, '`', '~'};
    caps[at(Key::minus)] = {0x0C, '-', '_'};
    caps[at(Key::equals)] = {0x0D, '=', '+'};
    caps[at(Key::backspace)] = {scan_backspace, 0x08, 0x08};
    // Shift+Tab is the back-tab, which types no character.
    caps[at(Key::tab)] = {scan_tab, '\t', 0};
    caps[at(Key::left_bracket)] = {0x1A, '[', '{'};
    caps[at(Key::right_bracket)] = {0x1B, ']', '}'};
    caps[at(Key::backslash)] = {0x2B, '\\', '|'};
    caps[at(Key::semicolon)] = {0x27, ';', ':'};
    caps[at(Key::apostrophe)] = {0x28, '\'', '"'};
    caps[at(Key::enter)] = {scan_enter, '\r', '\r'};
    caps[at(Key::comma)] = {0x33, ',', '<'};
    caps[at(Key::period)] = {0x34, '.', '>'};
    caps[at(Key::slash)] = {0x35, '/', '?'};
    caps[at(Key::space)] = {scan_space, ' ', ' '};
    for (std::size_t i = 0; i < 10; ++i) caps[at(Key::f1) + i] = {static_cast<std::uint8_t>(0x3B + i), 0, 0};
    caps[at(Key::insert)] = {0x52, 0, 0};
    caps[at(Key::del)] = {0x53, 0, 0};
    caps[at(Key::home)] = {0x47, 0, 0};
    caps[at(Key::end)] = {0x4F, 0, 0};
    caps[at(Key::page_up)] = {0x49, 0, 0};
    caps[at(Key::page_down)] = {0x51, 0, 0};
    caps[at(Key::up)] = {scan_up, 0, 0};
    caps[at(Key::down)] = {scan_down, 0, 0};
    caps[at(Key::left)] = {scan_left, 0, 0};
    caps[at(Key::right)] = {scan_right, 0, 0};
    // The keypad in three rows of three above 0 and the point: 7 8 9 from 47h,
    // 4 5 6 from 4Bh, 1 2 3 from 4Fh.
    constexpr std::uint8_t pad_scans[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
    for (std::size_t i = 0; i < 10; ++i) caps[at(Key::pad_0) + i] = {pad_scans[i], 0, static_cast<std::uint8_t>('0' + i)};
    caps[at(Key::pad_point)] = {0x53, 0, '.'};
    caps[at(Key::pad_minus)] = {0x4A, '-', '-'};
    caps[at(Key::pad_plus)] = {0x4E, '+', '+'};
    caps[at(Key::pad_times)] = {0x37, '*', '*'};
    // The 101-key keyboard's extra keys send the codes of the keys they copy.
    caps[at(Key::pad_divide)] = {0x35, '/', '/'};
    caps[at(Key::pad_enter)] = {scan_enter, '\r', '\r'};
    return caps;
}

constexpr std::array<KeyCap, key_count> caps = make_caps();

constexpr bool every_key_has_a_code() {
    for (const KeyCap& cap : caps)
        if (cap.scan == 0) return false;
    return true;
}
static_assert(every_key_has_a_code(), "a key of the enumeration is missing from the layout");

bool is_letter(Key key) { return key >= Key::a && key <= Key::z; }
bool on_number_pad(Key key) { return key >= Key::pad_0 && key <= Key::pad_point; }

}  // namespace

std::uint8_t scan_code(Key key) { return caps[at(key)].scan; }

Keystroke keystroke(Key key, KeyModifiers modifiers) {
    const KeyCap& cap = caps[at(key)];
    if (modifiers.alt) return {cap.scan, 0};
    if (on_number_pad(key)) return {cap.scan, modifiers.num_lock ? cap.shifted : std::uint8_t{0}};
    if (is_letter(key)) {
        if (modifiers.ctrl) return {cap.scan, static_cast<std::uint8_t>(cap.plain - 'a' + 1)};
        return {cap.scan, modifiers.shift != modifiers.caps_lock ? cap.shifted : cap.plain};
    }
    return {cap.scan, modifiers.shift ? cap.shifted : cap.plain};
}

std::optional<Key> letter_key(char letter) {
    if (letter >= 'a' && letter <= 'z') return key_at(at(Key::a) + static_cast<std::size_t>(letter - 'a'));
    if (letter >= 'A' && letter <= 'Z') return key_at(at(Key::a) + static_cast<std::size_t>(letter - 'A'));
    return std::nullopt;
}

std::optional<Key> digit_key(char digit) {
    if (digit < '0' || digit > '9') return std::nullopt;
    return key_at(at(Key::digit_0) + static_cast<std::size_t>(digit - '0'));
}

std::optional<Key> function_key(int number) {
    if (number < 1 || number > 10) return std::nullopt;
    return key_at(at(Key::f1) + static_cast<std::size_t>(number - 1));
}

std::optional<Key> key_typing(std::uint8_t ascii) {
    if (ascii == 0) return std::nullopt;
    if (ascii >= 0x01 && ascii <= 0x1A) {
        // Backspace, Tab and Enter type 08h, 09h and 0Dh themselves; the
        // other codes of this range only Ctrl and a letter type.
        if (ascii != 0x08 && ascii != 0x09 && ascii != 0x0D) return letter_key(static_cast<char>('a' + ascii - 1));
    }
    // In the enumeration's order, which puts the typewriter block before the keypad.
    for (std::size_t i = 0; i < key_count; ++i) {
        if (on_number_pad(key_at(i))) continue;
        if (caps[i].plain == ascii || caps[i].shifted == ascii) return key_at(i);
    }
    return std::nullopt;
}

}  // namespace pc
