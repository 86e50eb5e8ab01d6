// Browser keys as BIOS keystrokes: scan codes of set 1 and the ASCII codes
// INT 16h reports on a US keyboard, with the PC's rules for Shift, Caps Lock,
// Ctrl, Alt and Num Lock.
#include <gtest/gtest.h>

#include "host/window/window_keys.h"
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
                             "IntlBackslash", "", "Key", "KeyAA", "Keya", "Digit", "Digit10", "Numpad"})
        EXPECT_FALSE(web::keystroke_for(code, 0).has_value()) << '"' << code << '"';
}

TEST(WebKeys, ThePageTypesWhatTheWindowTypes) {
    struct Pair {
        const char* code;
        SDL_Scancode key;
    };
    const Pair pairs[] = {
        {"KeyA", SDL_SCANCODE_A},          {"KeyS", SDL_SCANCODE_S},
        {"KeyZ", SDL_SCANCODE_Z},          {"Digit1", SDL_SCANCODE_1},
        {"Digit0", SDL_SCANCODE_0},        {"Enter", SDL_SCANCODE_RETURN},
        {"Escape", SDL_SCANCODE_ESCAPE},   {"Tab", SDL_SCANCODE_TAB},
        {"Space", SDL_SCANCODE_SPACE},     {"Equal", SDL_SCANCODE_EQUALS},
        {"Semicolon", SDL_SCANCODE_SEMICOLON}, {"Backslash", SDL_SCANCODE_BACKSLASH},
        {"F5", SDL_SCANCODE_F5},           {"Home", SDL_SCANCODE_HOME},
        {"ArrowDown", SDL_SCANCODE_DOWN},  {"Numpad5", SDL_SCANCODE_KP_5},
        {"Numpad0", SDL_SCANCODE_KP_0},    {"NumpadMultiply", SDL_SCANCODE_KP_MULTIPLY},
        {"NumpadEnter", SDL_SCANCODE_KP_ENTER},
    };
    struct Modifiers {
        std::uint32_t page;
        Uint16 window;
    };
    const Modifiers modifier_sets[] = {
        {0, KMOD_NONE},     {shift, KMOD_LSHIFT}, {ctrl, KMOD_LCTRL},
        {alt, KMOD_LALT},   {caps_lock, KMOD_CAPS}, {num_lock, KMOD_NUM},
        {shift | caps_lock, KMOD_LSHIFT | KMOD_CAPS},
    };
    for (const Pair& pair : pairs) {
        for (const Modifiers& m : modifier_sets) {
            const auto page = web::keystroke_for(pair.code, m.page);
            const auto window = host::keystroke_for(pair.key, m.window);
            ASSERT_EQ(page.has_value(), window.has_value()) << pair.code;
            if (!page) continue;
            EXPECT_EQ(page->scan_code, window->scan_code) << pair.code << " with " << m.page;
            EXPECT_EQ(page->ascii, window->ascii) << pair.code << " with " << m.page;
        }
    }
}

}  // namespace
