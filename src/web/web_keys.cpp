#include "web/web_keys.h"

#include <array>
#include <span>

namespace web {
namespace {

struct PcKey {
    std::string_view code;
    std::uint8_t scan = 0;
    std::uint8_t plain = 0;  // ASCII unshifted (0 for keys that type no character)
    std::uint8_t shifted = 0;
};

// The keys that are not letters or digits, by their KeyboardEvent.code.
constexpr PcKey other_keys[] = {
    {"Enter", 0x1C, '\r', '\r'},
    {"Escape", 0x01, 0x1B, 0x1B},
    {"Backspace", 0x0E, 0x08, 0x08},
    {"Tab", 0x0F, '\t', 0},
    {"Space", 0x39, ' ', ' '},
    {"Minus", 0x0C, '-', '_'},
    {"Equal", 0x0D, '=', '+'},
    {"BracketLeft", 0x1A, '[', '{'},
    {"BracketRight", 0x1B, ']', '}'},
    {"Backslash", 0x2B, '\\', '|'},
    {"Semicolon", 0x27, ';', ':'},
    {"Quote", 0x28, '\'', '"'},
    {"Backquote", 0x29, '`', '~'},
    {"Comma", 0x33, ',', '<'},
    {"Period", 0x34, '.', '>'},
    {"Slash", 0x35, '/', '?'},
    {"F1", 0x3B, 0, 0},
    {"F2", 0x3C, 0, 0},
    {"F3", 0x3D, 0, 0},
    {"F4", 0x3E, 0, 0},
    {"F5", 0x3F, 0, 0},
    {"F6", 0x40, 0, 0},
    {"F7", 0x41, 0, 0},
    {"F8", 0x42, 0, 0},
    {"F9", 0x43, 0, 0},
    {"F10", 0x44, 0, 0},
    {"Insert", 0x52, 0, 0},
    {"Delete", 0x53, 0, 0},
    {"Home", 0x47, 0, 0},
    {"End", 0x4F, 0, 0},
    {"PageUp", 0x49, 0, 0},
    {"PageDown", 0x51, 0, 0},
    {"ArrowUp", 0x48, 0, 0},
    {"ArrowDown", 0x50, 0, 0},
    {"ArrowLeft", 0x4B, 0, 0},
    {"ArrowRight", 0x4D, 0, 0},
    {"NumpadSubtract", 0x4A, '-', '-'},
    {"NumpadAdd", 0x4E, '+', '+'},
    {"NumpadMultiply", 0x37, '*', '*'},
    {"NumpadDivide", 0x35, '/', '/'},
    {"NumpadEnter", 0x1C, '\r', '\r'},
};

// The keypad's digit and point keys, which double as cursor keys: they type
// their digit only with Num Lock on.
constexpr PcKey number_pad[] = {
    {"Numpad7", 0x47, 0, '7'}, {"Numpad8", 0x48, 0, '8'}, {"Numpad9", 0x49, 0, '9'},
    {"Numpad4", 0x4B, 0, '4'}, {"Numpad5", 0x4C, 0, '5'}, {"Numpad6", 0x4D, 0, '6'},
    {"Numpad1", 0x4F, 0, '1'}, {"Numpad2", 0x50, 0, '2'}, {"Numpad3", 0x51, 0, '3'},
    {"Numpad0", 0x52, 0, '0'}, {"NumpadDecimal", 0x53, 0, '.'},
};

constexpr std::uint8_t letter_scans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                           0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                           0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
constexpr std::string_view digits_shifted = ")!@#$%^&*(";

// "KeyQ" -> 'q', "Digit7" -> '7'; 0 for any other code.
char single_character(std::string_view code, std::string_view prefix, char first, char last) {
    if (code.size() != prefix.size() + 1 || code.substr(0, prefix.size()) != prefix) return 0;
    const char c = code.back();
    if (c < first || c > last) return 0;
    return c;
}

const PcKey* find(std::span<const PcKey> keys, std::string_view code) {
    for (const PcKey& key : keys)
        if (key.code == code) return &key;
    return nullptr;
}

}  // namespace

std::optional<pc::Keystroke> keystroke_for(std::string_view code, std::uint32_t modifiers) {
    const bool alt = (modifiers & modifier::alt) != 0;
    const bool shift = (modifiers & modifier::shift) != 0;
    const bool ctrl = (modifiers & modifier::ctrl) != 0;
    // With Alt held the BIOS reports the scan code alone.
    const auto with = [&](std::uint8_t scan, std::uint8_t ascii) {
        return pc::Keystroke{scan, alt ? std::uint8_t{0} : ascii};
    };
    if (const char letter = single_character(code, "Key", 'A', 'Z')) {
        const int index = letter - 'A';
        const auto lower = static_cast<std::uint8_t>('a' + index);
        if (ctrl) return with(letter_scans[index], static_cast<std::uint8_t>(index + 1));  // Ctrl+A is 01h
        // Caps Lock shifts letters only, as on a PC.
        const bool upper = shift != ((modifiers & modifier::caps_lock) != 0);
        return with(letter_scans[index], upper ? static_cast<std::uint8_t>(letter) : lower);
    }
    if (const char digit = single_character(code, "Digit", '0', '9')) {
        const int value = digit - '0';
        const auto scan = static_cast<std::uint8_t>(value == 0 ? 0x0B : 0x01 + value);
        return with(scan, static_cast<std::uint8_t>(shift ? digits_shifted[static_cast<std::size_t>(value)] : digit));
    }
    if (const PcKey* key = find(number_pad, code))
        return with(key->scan, (modifiers & modifier::num_lock) ? key->shifted : std::uint8_t{0});
    if (const PcKey* key = find(other_keys, code)) return with(key->scan, shift ? key->shifted : key->plain);
    return std::nullopt;
}

}  // namespace web
