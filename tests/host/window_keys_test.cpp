/*
 * Checks what a key press in the window turns into. keystroke_for takes an SDL scancode with the
 * modifier state and gives the scan code and ASCII pair a program would read from the BIOS, or an
 * empty result, while window_command_for picks out the presses the window acts on itself. Both are
 * called directly with made-up modifier states, so no window or event queue is needed. The title
 * test covers the text made from a program name.
 */
#include <gtest/gtest.h>

#include "host/window/window_keys.h"
#include "host/window/window_presenter.h"

namespace {

using host::keystroke_for;
using host::WindowCommand;

// The scan code follows the key's position and stays put under modifiers; only the ASCII half
// changes. Shift and Caps Lock cancel out on letters, Ctrl+C gives 3 (0x63 & 0x1F), and Alt+X or a
// function key gives ASCII 0, leaving the scan code to identify it.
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
        // ASSERT, because the lines below dereference the result.
        ASSERT_TRUE(keystroke) << SDL_GetScancodeName(c.key);
        EXPECT_EQ(keystroke->scan_code, c.scan) << SDL_GetScancodeName(c.key);
        EXPECT_EQ(keystroke->ascii, c.ascii) << SDL_GetScancodeName(c.key) << " with " << c.modifiers;
    }
}

// Nothing typed is an empty result, not a keystroke with ASCII 0, which F1 and the arrows produce.
TEST(WindowKeys, ModifiersAndLocksAloneTypeNothing) {
    for (SDL_Scancode key : {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RCTRL, SDL_SCANCODE_LALT, SDL_SCANCODE_CAPSLOCK,
                             SDL_SCANCODE_NUMLOCKCLEAR, SDL_SCANCODE_LGUI, SDL_SCANCODE_UNKNOWN})
        EXPECT_FALSE(keystroke_for(key, KMOD_NONE)) << SDL_GetScancodeName(key);
}

// Enter needs Alt, on either side, to become a command; with Alt up it remains a typed key. F10
// with Alt shows that Alt by itself claims nothing.
TEST(WindowKeys, TheWindowKeepsF11F12AndAltEnterForItself) {
    EXPECT_EQ(host::window_command_for(SDL_SCANCODE_F11, KMOD_NONE), WindowCommand::toggle_fullscreen);
    EXPECT_EQ(host::window_command_for(SDL_SCANCODE_RETURN, KMOD_LALT), WindowCommand::toggle_fullscreen);
    EXPECT_EQ(host::window_command_for(SDL_SCANCODE_KP_ENTER, KMOD_RALT), WindowCommand::toggle_fullscreen);
    EXPECT_EQ(host::window_command_for(SDL_SCANCODE_F12, KMOD_NONE), WindowCommand::screenshot);
    EXPECT_EQ(host::window_command_for(SDL_SCANCODE_RETURN, KMOD_NONE), WindowCommand::none);
    EXPECT_EQ(host::window_command_for(SDL_SCANCODE_F10, KMOD_LALT), WindowCommand::none);
}

TEST(WindowTitle, NamesTheProgram) {
    // The program's own name is capitalised but not doubled; another name follows it with its
    // hyphen turned into a space.
    EXPECT_EQ(host::window_title("drowsmere"), "Drowsmere");
    EXPECT_EQ(host::window_title("toolkit-tour"), "Drowsmere toolkit tour");
}

}  // namespace
