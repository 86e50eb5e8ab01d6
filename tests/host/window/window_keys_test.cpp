#include <gtest/gtest.h>

#include "host/window/window_keys.h"
#include "host/window/window_presenter.h"
#include "pc/us_keyboard.h"

namespace {

using host::keystroke_for;
using host::WindowCommand;

TEST(WindowKeys, KeysTypeWhatTheBiosReportsForThemOnAUsKeyboard) {
    const struct {
        SDL_Scancode key;
        Uint16 modifiers;
        std::uint8_t scan, ascii;
    } cases[] = {
        {SDL_SCANCODE_SPACE, KMOD_NONE, 0x39, ' '},
        {SDL_SCANCODE_ESCAPE, KMOD_NONE, 0x01, 0x1B},
        {SDL_SCANCODE_RETURN, KMOD_NONE, 0x1C, 0x0D},
        {SDL_SCANCODE_A, KMOD_NONE, 0x1E, 'a'},
        {SDL_SCANCODE_A, KMOD_LSHIFT, 0x1E, 'A'},
        {SDL_SCANCODE_A, KMOD_CAPS, 0x1E, 'A'},
        {SDL_SCANCODE_A, KMOD_CAPS | KMOD_RSHIFT, 0x1E, 'a'},
        {SDL_SCANCODE_Z, KMOD_NONE, 0x2C, 'z'},
        {SDL_SCANCODE_Q, KMOD_NONE, 0x10, 'q'},
        {SDL_SCANCODE_C, KMOD_LCTRL, 0x2E, 0x03},
        {SDL_SCANCODE_X, KMOD_LALT, 0x2D, 0},
        {SDL_SCANCODE_1, KMOD_NONE, 0x02, '1'},
        {SDL_SCANCODE_1, KMOD_SHIFT, 0x02, '!'},
        {SDL_SCANCODE_0, KMOD_NONE, 0x0B, '0'},
        {SDL_SCANCODE_9, KMOD_CAPS, 0x0A, '9'},  // Caps Lock leaves digits alone
        {SDL_SCANCODE_SLASH, KMOD_SHIFT, 0x35, '?'},
        {SDL_SCANCODE_F1, KMOD_NONE, 0x3B, 0},
        {SDL_SCANCODE_F10, KMOD_NONE, 0x44, 0},
        {SDL_SCANCODE_UP, KMOD_NONE, 0x48, 0},
        {SDL_SCANCODE_KP_8, KMOD_NONE, 0x48, 0},    // the keypad is a cursor pad...
        {SDL_SCANCODE_KP_8, KMOD_NUM, 0x48, '8'},   // ...or digits with Num Lock
        {SDL_SCANCODE_KP_ENTER, KMOD_NONE, 0x1C, 0x0D},
    };
    for (const auto& c : cases) {
        const auto keystroke = keystroke_for(c.key, c.modifiers);
        ASSERT_TRUE(keystroke) << SDL_GetScancodeName(c.key);
        EXPECT_EQ(keystroke->scan_code, c.scan) << SDL_GetScancodeName(c.key);
        EXPECT_EQ(keystroke->ascii, c.ascii) << SDL_GetScancodeName(c.key) << " with " << c.modifiers;
    }
}

// Each SDL key name reaches the layout's key at the same place, with SDL's
// modifier bits read as the layout's.
TEST(WindowKeys, EverySdlKeyIsTheUsKeyboardsKeyAtItsPlace) {
    using pc::Key;
    const struct {
        SDL_Scancode code;
        Key key;
    } named[] = {
        {SDL_SCANCODE_A, Key::a},
        {SDL_SCANCODE_M, Key::m},
        {SDL_SCANCODE_Z, Key::z},
        {SDL_SCANCODE_1, Key::digit_1},
        {SDL_SCANCODE_9, Key::digit_9},
        {SDL_SCANCODE_0, Key::digit_0},
        {SDL_SCANCODE_F1, Key::f1},
        {SDL_SCANCODE_F10, Key::f10},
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
        {SDL_SCANCODE_KP_5, Key::pad_5},
        {SDL_SCANCODE_KP_9, Key::pad_9},
        {SDL_SCANCODE_KP_PERIOD, Key::pad_point},
        {SDL_SCANCODE_KP_MINUS, Key::pad_minus},
        {SDL_SCANCODE_KP_PLUS, Key::pad_plus},
        {SDL_SCANCODE_KP_MULTIPLY, Key::pad_times},
        {SDL_SCANCODE_KP_DIVIDE, Key::pad_divide},
        {SDL_SCANCODE_KP_ENTER, Key::pad_enter},
    };
    const struct {
        Uint16 sdl;
        pc::KeyModifiers pc;
    } modifier_sets[] = {
        {KMOD_NONE, {}},
        {KMOD_RSHIFT, {.shift = true}},
        {KMOD_LCTRL, {.ctrl = true}},
        {KMOD_RALT, {.alt = true}},
        {KMOD_CAPS, {.caps_lock = true}},
        {KMOD_NUM, {.num_lock = true}},
        {KMOD_LSHIFT | KMOD_CAPS, {.shift = true, .caps_lock = true}},
    };
    for (const auto& n : named) {
        for (const auto& m : modifier_sets) {
            const auto typed = keystroke_for(n.code, m.sdl);
            ASSERT_TRUE(typed) << SDL_GetScancodeName(n.code);
            EXPECT_EQ(typed->scan_code, pc::keystroke(n.key, m.pc).scan_code) << SDL_GetScancodeName(n.code);
            EXPECT_EQ(typed->ascii, pc::keystroke(n.key, m.pc).ascii)
                << SDL_GetScancodeName(n.code) << " with " << m.sdl;
        }
    }
}

TEST(WindowKeys, ModifiersLocksAndKeysAPcLacksTypeNothing) {
    for (SDL_Scancode key : {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RCTRL, SDL_SCANCODE_LALT, SDL_SCANCODE_CAPSLOCK,
                             SDL_SCANCODE_NUMLOCKCLEAR, SDL_SCANCODE_LGUI, SDL_SCANCODE_UNKNOWN,
                             SDL_SCANCODE_F13, SDL_SCANCODE_NONUSBACKSLASH, SDL_NUM_SCANCODES})
        EXPECT_FALSE(keystroke_for(key, KMOD_NONE)) << SDL_GetScancodeName(key);
}

TEST(WindowKeys, TheWindowKeepsF11F12AndAltEnterForItself) {
    EXPECT_EQ(host::window_command_for(SDL_SCANCODE_F11, KMOD_NONE), WindowCommand::toggle_fullscreen);
    EXPECT_EQ(host::window_command_for(SDL_SCANCODE_RETURN, KMOD_LALT), WindowCommand::toggle_fullscreen);
    EXPECT_EQ(host::window_command_for(SDL_SCANCODE_KP_ENTER, KMOD_RALT), WindowCommand::toggle_fullscreen);
    EXPECT_EQ(host::window_command_for(SDL_SCANCODE_F12, KMOD_NONE), WindowCommand::screenshot);
    EXPECT_EQ(host::window_command_for(SDL_SCANCODE_RETURN, KMOD_NONE), WindowCommand::none);
    EXPECT_EQ(host::window_command_for(SDL_SCANCODE_F10, KMOD_LALT), WindowCommand::none);
}

TEST(WindowTitle, NamesTheProgram) {
    EXPECT_EQ(host::window_title("drowsmere"), "Drowsmere");
    EXPECT_EQ(host::window_title("toolkit-tour"), "Drowsmere toolkit tour");
}

}  // namespace
