// Browser keys as BIOS keystrokes: scan codes of set 1 and the ASCII codes
// INT 16h reports on a US keyboard, with the PC's rules for Shift, Caps Lock,
// Ctrl, Alt and Num Lock.
#include <gtest/gtest.h>

#include "pc/us_keyboard.h"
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

// Each KeyboardEvent.code reaches the layout's key at the same place, with
// the page's modifier bits read as the layout's.
TEST(WebKeys, EveryPageKeyIsTheUsKeyboardsKeyAtItsPlace) {
    using pc::Key;
    const struct {
        const char* code;
        Key key;
    } named[] = {
        {"KeyA", Key::a},
        {"KeyM", Key::m},
        {"KeyZ", Key::z},
        {"Digit1", Key::digit_1},
        {"Digit9", Key::digit_9},
        {"Digit0", Key::digit_0},
        {"F1", Key::f1},
        {"F9", Key::f9},
        {"F10", Key::f10},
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
        {"Numpad5", Key::pad_5},
        {"Numpad9", Key::pad_9},
        {"NumpadDecimal", Key::pad_point},
        {"NumpadSubtract", Key::pad_minus},
        {"NumpadAdd", Key::pad_plus},
        {"NumpadMultiply", Key::pad_times},
        {"NumpadDivide", Key::pad_divide},
        {"NumpadEnter", Key::pad_enter},
    };
    const struct {
        std::uint32_t page;
        pc::KeyModifiers pc;
    } modifier_sets[] = {
        {0, {}},
        {shift, {.shift = true}},
        {ctrl, {.ctrl = true}},
        {alt, {.alt = true}},
        {caps_lock, {.caps_lock = true}},
        {num_lock, {.num_lock = true}},
        {shift | caps_lock, {.shift = true, .caps_lock = true}},
    };
    for (const auto& n : named) {
        for (const auto& m : modifier_sets) {
            const auto typed = web::keystroke_for(n.code, m.page);
            ASSERT_TRUE(typed.has_value()) << n.code;
            EXPECT_EQ(typed->scan_code, pc::keystroke(n.key, m.pc).scan_code) << n.code;
            EXPECT_EQ(typed->ascii, pc::keystroke(n.key, m.pc).ascii) << n.code << " with " << m.page;
        }
    }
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
