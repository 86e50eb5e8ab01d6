#include "support/us_keycaps.h"

#include <array>
#include <cstdint>
#include <utility>

namespace testing_support {
namespace {

using pc::Key;

constexpr Key last_key = Key::pad_enter;

// The key that types `ascii` with nothing held, found through what each
// character's key is; none where `ascii` needs Shift or Ctrl.
std::optional<Key> key_typing_alone(std::uint8_t ascii) {
    const std::optional<Key> key = pc::key_typing(ascii);
    if (!key || pc::keystroke(*key).ascii != ascii) return std::nullopt;
    return key;
}

// The keypad's copy of a character: the key other than the typewriter
// block's that types `ascii` by itself with Num Lock on.
std::optional<Key> keypad_key_typing(std::uint8_t ascii) {
    const std::optional<Key> typewriter = key_typing_alone(ascii);
    for (int index = 0; index <= static_cast<int>(last_key); ++index) {
        const Key key = static_cast<Key>(index);
        if (key != typewriter && pc::keystroke(key, {.num_lock = true}).ascii == ascii) return key;
    }
    return std::nullopt;
}

// The keys that type a control character, by the name on their cap.
constexpr std::pair<std::string_view, std::uint8_t> control_caps[] = {
    {"Space", ' '}, {"Enter", '\r'}, {"Backspace", 0x08}, {"Tab", '\t'}, {"Escape", 0x1B},
};

// The cursor block copies the keypad as it is with Num Lock off; its caps
// say what the keypad's second legends say.
constexpr std::pair<std::string_view, char> cursor_caps[] = {
    {"Insert", '0'}, {"End", '1'},    {"Down", '2'}, {"PageDown", '3'}, {"Left", '4'},
    {"Right", '6'},  {"Home", '7'},   {"Up", '8'},   {"PageUp", '9'},   {"Delete", '.'},
};

std::optional<std::uint8_t> character_named(std::string_view caption) {
    if (caption.size() == 1) return static_cast<std::uint8_t>(caption[0]);
    for (const auto& [name, ascii] : control_caps)
        if (name == caption) return ascii;
    return std::nullopt;
}

std::optional<int> function_number(std::string_view caption) {
    if (caption.size() < 2 || caption[0] != 'F') return std::nullopt;
    int number = 0;
    for (const char digit : caption.substr(1)) {
        if (digit < '0' || digit > '9') return std::nullopt;
        number = number * 10 + (digit - '0');
    }
    if (caption[1] == '0') return std::nullopt;
    return number;
}

}  // namespace

std::optional<pc::Keystroke> us_keystroke(std::string_view caption, pc::KeyModifiers modifiers) {
    constexpr std::string_view keypad = "Keypad ";
    if (caption.starts_with(keypad)) {
        const std::optional<std::uint8_t> ascii = character_named(caption.substr(keypad.size()));
        if (!ascii) return std::nullopt;
        const std::optional<Key> key = keypad_key_typing(*ascii);
        if (!key) return std::nullopt;
        return pc::keystroke(*key, modifiers);
    }
    for (const auto& [name, legend] : cursor_caps) {
        if (name != caption) continue;
        pc::KeyModifiers without_num_lock = modifiers;
        without_num_lock.num_lock = false;
        return pc::keystroke(*keypad_key_typing(static_cast<std::uint8_t>(legend)), without_num_lock);
    }
    if (const std::optional<int> number = function_number(caption)) {
        const std::optional<Key> key = pc::function_key(*number);
        if (!key) return std::nullopt;
        return pc::keystroke(*key, modifiers);
    }
    const std::optional<std::uint8_t> ascii = character_named(caption);
    if (!ascii) return std::nullopt;
    const std::optional<Key> key = key_typing_alone(*ascii);
    if (!key) return std::nullopt;
    return pc::keystroke(*key, modifiers);
}

std::span<const pc::KeyModifiers> modifier_states() {
    static constexpr std::array<pc::KeyModifiers, 8> states = {{
        {},
        {.shift = true},
        {.ctrl = true},
        {.alt = true},
        {.caps_lock = true},
        {.num_lock = true},
        {.shift = true, .caps_lock = true},
        {.shift = true, .num_lock = true},
    }};
    return states;
}

}  // namespace testing_support
