// Browser keys as BIOS keystrokes: scan codes of set 1 and the ASCII codes
// INT 16h reports on a US keyboard, with the PC's rules for Shift, Caps Lock,
// Ctrl, Alt and Num Lock.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pc/us_keyboard.h"
#include "support/us_keycaps.h"
#include "web/web_keys.h"

namespace {

using namespace web::modifier;

struct KeyCase {
    const char* code;
    std::uint32_t modifiers;
    std::uint8_t scan;
    std::uint8_t ascii;
};

TEST(WebKeys, KeysTypeWhatThePcKeyboardTypes) {
    const KeyCase cases[] = {
        {"KeyA", 0, 0x1E, 'a'},
        {"KeyA", shift, 0x1E, 'A'},
        {"KeyA", caps_lock, 0x1E, 'A'},
        {"KeyA", shift | caps_lock, 0x1E, 'a'},
        {"KeyA", ctrl, 0x1E, 0x01},
        {"KeyZ", ctrl, 0x2C, 0x1A},
        {"KeyQ", 0, 0x10, 'q'},
        {"KeyM", 0, 0x32, 'm'},
        {"KeyA", alt, 0x1E, 0},
        {"Digit1", 0, 0x02, '1'},
        {"Digit1", shift, 0x02, '!'},
        {"Digit1", caps_lock, 0x02, '1'},
        {"Digit2", shift, 0x03, '@'},
        {"Digit9", 0, 0x0A, '9'},
        {"Digit0", 0, 0x0B, '0'},
        {"Digit0", shift, 0x0B, ')'},
        {"Enter", 0, 0x1C, 0x0D},
        {"Escape", 0, 0x01, 0x1B},
        {"Space", 0, 0x39, ' '},
        {"Backspace", 0, 0x0E, 0x08},
        {"Tab", 0, 0x0F, 0x09},
        {"Minus", shift, 0x0C, '_'},
        {"Quote", shift, 0x28, '"'},
        {"Backquote", 0, 0x29, '`'},
        {"Slash", 0, 0x35, '/'},
        {"F1", 0, 0x3B, 0},
        {"F10", 0, 0x44, 0},
        {"ArrowUp", 0, 0x48, 0},
        {"ArrowLeft", shift, 0x4B, 0},
        {"PageDown", 0, 0x51, 0},
        {"Delete", 0, 0x53, 0},
        {"Numpad7", 0, 0x47, 0},
        {"Numpad7", num_lock, 0x47, '7'},
        {"NumpadDecimal", num_lock, 0x53, '.'},
        {"NumpadEnter", 0, 0x1C, 0x0D},
        {"NumpadAdd", 0, 0x4E, '+'},
        {"Escape", alt, 0x01, 0},
    };
    for (const KeyCase& c : cases) {
        const auto key = web::keystroke_for(c.code, c.modifiers);
        ASSERT_TRUE(key.has_value()) << c.code << " with " << c.modifiers;
        EXPECT_EQ(key->scan_code, c.scan) << c.code << " with " << c.modifiers;
        EXPECT_EQ(key->ascii, c.ascii) << c.code << " with " << c.modifiers;
    }
}

TEST(WebKeys, KeysThatTypeNothingOrThatAPcLacksGiveNoKeystroke) {
    for (const char* code : {"ShiftLeft", "ControlRight", "AltLeft", "CapsLock", "NumLock", "MetaLeft", "F13",
                             "F11", "F0", "F01",
                             "IntlBackslash", "", "Key", "KeyAA", "Keya", "Digit", "Digit10", "Numpad"})
        EXPECT_FALSE(web::keystroke_for(code, 0).has_value()) << '"' << code << '"';
}

std::uint32_t page_modifiers(const pc::KeyModifiers& held) {
    return (held.shift ? shift : 0) | (held.ctrl ? ctrl : 0) | (held.alt ? alt : 0) |
           (held.caps_lock ? caps_lock : 0) | (held.num_lock ? num_lock : 0);
}

// KeyboardEvent.code names the letters, digits, function keys and the
// keypad's digits by a rule, and the rest one by one; this is what each of
// those names says the US keycap reads.
constexpr std::pair<std::string_view, std::string_view> page_captions[] = {
    {"Backquote", "`"},
    {"Minus", "-"},
    {"Equal", "="},
    {"BracketLeft", "["},
    {"BracketRight", "]"},
    {"Backslash", "\\"},
    {"Semicolon", ";"},
    {"Quote", "'"},
    {"Comma", ","},
    {"Period", "."},
    {"Slash", "/"},
    {"Space", "Space"},
    {"Enter", "Enter"},
    {"Backspace", "Backspace"},
    {"Tab", "Tab"},
    {"Escape", "Escape"},
    {"Insert", "Insert"},
    {"Delete", "Delete"},
    {"Home", "Home"},
    {"End", "End"},
    {"PageUp", "PageUp"},
    {"PageDown", "PageDown"},
    {"ArrowUp", "Up"},
    {"ArrowDown", "Down"},
    {"ArrowLeft", "Left"},
    {"ArrowRight", "Right"},
    {"NumpadDecimal", "Keypad ."},
    {"NumpadSubtract", "Keypad -"},
    {"NumpadAdd", "Keypad +"},
    {"NumpadMultiply", "Keypad *"},
    {"NumpadDivide", "Keypad /"},
    {"NumpadEnter", "Keypad Enter"},
    // Keys a US PC keyboard lacks, or that type nothing on their own.
    {"IntlBackslash", ""},
    {"NumpadEqual", ""},
    {"NumpadComma", ""},
    {"ShiftLeft", ""},
    {"ControlRight", ""},
    {"AltLeft", ""},
    {"MetaLeft", ""},
    {"CapsLock", ""},
    {"NumLock", ""},
    {"ContextMenu", ""},
    {"PrintScreen", ""},
    {"ScrollLock", ""},
    {"Pause", ""},
};

// Every code a page can send, with the caption of its key.
std::vector<std::pair<std::string, std::string>> page_codes() {
    std::vector<std::pair<std::string, std::string>> codes;
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        codes.emplace_back(std::string{"Key"} + letter, std::string(1, static_cast<char>(letter - 'A' + 'a')));
    for (char digit = '0'; digit <= '9'; ++digit) {
        codes.emplace_back(std::string{"Digit"} + digit, std::string(1, digit));
        codes.emplace_back(std::string{"Numpad"} + digit, std::string{"Keypad "} + digit);
    }
    for (int number = 1; number <= 24; ++number) {
        // Appended, not `"F" + std::string`, which gcc 12 takes for an overlapping copy (-Wrestrict).
        std::string name(1, 'F');
        name.append(std::to_string(number));
        codes.emplace_back(name, name);
    }
    for (const auto& [code, caption] : page_captions) codes.emplace_back(code, caption);
    return codes;
}

// Each KeyboardEvent.code types what the US keyboard's key of that name
// types, with the page's modifier bits read as the PC's; a key the PC
// lacks types nothing.
TEST(WebKeys, EveryPageKeyIsTheUsKeyboardsKeyOfTheSameName) {
    int keys_of_the_pc = 0;
    for (const auto& [code, caption] : page_codes()) {
        for (const pc::KeyModifiers& held : testing_support::modifier_states()) {
            const auto expected = testing_support::us_keystroke(caption, held);
            const auto typed = web::keystroke_for(code, page_modifiers(held));
            ASSERT_EQ(typed.has_value(), expected.has_value()) << code;
            if (expected) {
                EXPECT_EQ(*typed, *expected) << code << " with " << page_modifiers(held);
            }
        }
        if (testing_support::us_keystroke(caption, {})) ++keys_of_the_pc;
    }
    // The letters, the digits, F1 to F10 and the 42 others of a US PC keyboard.
    EXPECT_EQ(keys_of_the_pc, 26 + 10 + 10 + 42);
}

// The page sends a key going down and, later, the same code going up: the
// key is held from one to the other, and only the press types a keystroke.
TEST(WebKeys, AKeyIsHeldFromItsKeyDownToItsKeyUp) {
    pc::Keyboard keyboard;
    web::deliver_key(keyboard, "ArrowLeft", 0, true);
    web::deliver_key(keyboard, "KeyA", shift, true);
    EXPECT_TRUE(keyboard.held(0x4B));
    EXPECT_TRUE(keyboard.held(0x1E));
    web::deliver_key(keyboard, "ArrowLeft", 0, false);
    EXPECT_FALSE(keyboard.held(0x4B));
    EXPECT_TRUE(keyboard.held(0x1E));
    EXPECT_EQ(keyboard.last_code(), 0xCB);
    // Shift let go before the letter: the release is the key's whatever the modifiers.
    web::deliver_key(keyboard, "KeyA", 0, false);
    EXPECT_FALSE(keyboard.held(0x1E));
    // A key the PC lacks does nothing either way.
    web::deliver_key(keyboard, "F11", 0, true);
    web::deliver_key(keyboard, "MetaLeft", 0, false);
    EXPECT_EQ(keyboard.last_code(), 0x9E);
    ASSERT_EQ(keyboard.size(), 2u);
    EXPECT_EQ(keyboard.take(), (pc::Keystroke{0x4B, 0}));
    EXPECT_EQ(keyboard.take(), (pc::Keystroke{0x1E, 'A'}));
}

}  // namespace
