#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "host/window/window_keys.h"
#include "host/window/window_presenter.h"
#include "pc/us_keyboard.h"
#include "support/us_keycaps.h"

namespace {

using host::keystroke_for;
using host::WindowCommand;

TEST(WindowKeys, KeysTypeWhatTheBiosReportsForThemOnAUsKeyboard) {
    const struct {
        SDL_Scancode key;
        Uint16 modifiers;
        std::uint8_t scan, ascii;
    } cases[] = {
        // The letters follow the rows of the first PC keyboard, not the alphabet.
        {SDL_SCANCODE_A, KMOD_NONE, 0x1E, 'a'},
        {SDL_SCANCODE_A, KMOD_LSHIFT, 0x1E, 'A'},
        {SDL_SCANCODE_A, KMOD_CAPS, 0x1E, 'A'},
        {SDL_SCANCODE_A, KMOD_CAPS | KMOD_RSHIFT, 0x1E, 'a'},
        {SDL_SCANCODE_C, KMOD_LCTRL, 0x2E, 0x03},
        {SDL_SCANCODE_X, KMOD_LALT, 0x2D, 0},
        {SDL_SCANCODE_Q, KMOD_NONE, 0x10, 'q'},
        {SDL_SCANCODE_Z, KMOD_NONE, 0x2C, 'z'},
        {SDL_SCANCODE_1, KMOD_NONE, 0x02, '1'},
        {SDL_SCANCODE_1, KMOD_SHIFT, 0x02, '!'},
        {SDL_SCANCODE_9, KMOD_CAPS, 0x0A, '9'},  // Caps Lock leaves digits alone
        {SDL_SCANCODE_0, KMOD_NONE, 0x0B, '0'},
        {SDL_SCANCODE_SLASH, KMOD_SHIFT, 0x35, '?'},
        {SDL_SCANCODE_SPACE, KMOD_NONE, 0x39, ' '},
        {SDL_SCANCODE_ESCAPE, KMOD_NONE, 0x01, 0x1B},
        {SDL_SCANCODE_RETURN, KMOD_NONE, 0x1C, 0x0D},
        {SDL_SCANCODE_KP_ENTER, KMOD_NONE, 0x1C, 0x0D},
        {SDL_SCANCODE_F1, KMOD_NONE, 0x3B, 0},
        {SDL_SCANCODE_F10, KMOD_NONE, 0x44, 0},
        {SDL_SCANCODE_UP, KMOD_NONE, 0x48, 0},
        {SDL_SCANCODE_KP_8, KMOD_NONE, 0x48, 0},    // the keypad is a cursor pad...
        {SDL_SCANCODE_KP_8, KMOD_NUM, 0x48, '8'},   // ...or digits with Num Lock
    };
    for (const auto& c : cases) {
        const auto keystroke = keystroke_for(c.key, c.modifiers);
        ASSERT_TRUE(keystroke) << SDL_GetScancodeName(c.key);
        EXPECT_EQ(keystroke->scan_code, c.scan) << SDL_GetScancodeName(c.key);
        EXPECT_EQ(keystroke->ascii, c.ascii) << SDL_GetScancodeName(c.key) << " with " << c.modifiers;
    }
}

Uint16 sdl_modifiers(const pc::KeyModifiers& held) {
    // Either hand's Shift, Ctrl and Alt count the same.
    return static_cast<Uint16>((held.shift ? KMOD_RSHIFT : 0) | (held.ctrl ? KMOD_LCTRL : 0) |
                               (held.alt ? KMOD_RALT : 0) | (held.caps_lock ? KMOD_CAPS : 0) |
                               (held.num_lock ? KMOD_NUM : 0));
}

// SDL's own name for a key, as the US keycap says it.
std::string caption_of(SDL_Scancode code) {
    std::string name = SDL_GetScancodeName(code);
    if (name == "Return") return "Enter";
    if (name.size() == 1) name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    return name;
}

// Every key SDL knows types what the US keyboard's key of the same name
// types, with SDL's modifier bits read as the PC's; a key the PC lacks
// types nothing. SDL names a few keys twice: the name belongs to the first.
TEST(WindowKeys, EverySdlKeyIsTheUsKeyboardsKeyOfTheSameName) {
    int keys_of_the_pc = 0;
    for (int index = 0; index < SDL_NUM_SCANCODES; ++index) {
        const auto code = static_cast<SDL_Scancode>(index);
        const char* name = SDL_GetScancodeName(code);
        if (*name != '\0' && SDL_GetScancodeFromName(name) != code) continue;
        const std::string caption = *name == '\0' ? std::string{} : caption_of(code);
        for (const pc::KeyModifiers& held : testing_support::modifier_states()) {
            const auto expected = testing_support::us_keystroke(caption, held);
            const auto typed = keystroke_for(code, sdl_modifiers(held));
            ASSERT_EQ(typed.has_value(), expected.has_value()) << index << " \"" << name << '"';
            if (expected) {
                EXPECT_EQ(*typed, *expected) << '"' << name << "\" with " << sdl_modifiers(held);
            }
        }
        if (testing_support::us_keystroke(caption, {})) ++keys_of_the_pc;
    }
    // The letters, the digits, F1 to F10 and the 42 others of a US PC keyboard.
    EXPECT_EQ(keys_of_the_pc, 26 + 10 + 10 + 42);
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

TEST(WindowKeyOwners, AReleaseGoesWhereItsPressWent) {
    using Owner = host::KeyOwners::Owner;
    host::KeyOwners owners;
    owners.pressed(SDL_SCANCODE_F9, Owner::window);
    owners.pressed(SDL_SCANCODE_LEFT, Owner::program);
    EXPECT_EQ(owners.owner(SDL_SCANCODE_F9), Owner::window);
    EXPECT_EQ(owners.owner(SDL_SCANCODE_LEFT), Owner::program);
    EXPECT_EQ(owners.owner(SDL_SCANCODE_A), Owner::nobody);
    EXPECT_FALSE(owners.release_to_program(SDL_SCANCODE_F9, true)) << "the window kept the press";
    EXPECT_TRUE(owners.release_to_program(SDL_SCANCODE_LEFT, false)) << "the program was given the press";
    // A key whose press was never seen (it went down before the window had
    // the keyboard) comes up for nobody.
    EXPECT_FALSE(owners.release_to_program(SDL_SCANCODE_A, true));
    // Each release ends its press: a second one has nothing to let go.
    EXPECT_FALSE(owners.release_to_program(SDL_SCANCODE_LEFT, true));
    EXPECT_EQ(owners.owner(SDL_SCANCODE_LEFT), Owner::nobody);
}

TEST(WindowKeyOwners, AKeyGivenToAMachineLeftBehindComesUpOnlyWhereTheNewOneHoldsIt) {
    using Owner = host::KeyOwners::Owner;
    const struct {
        bool held_by_new_machine;
        bool released_to_program;
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases) {
        host::KeyOwners owners;
        owners.pressed(SDL_SCANCODE_RIGHT, Owner::program);
        owners.pressed(SDL_SCANCODE_PAGEUP, Owner::window);
        owners.machine_replaced();
        EXPECT_EQ(owners.owner(SDL_SCANCODE_RIGHT), Owner::program) << "its repeats are still the program's";
        EXPECT_EQ(owners.release_to_program(SDL_SCANCODE_RIGHT, c.held_by_new_machine), c.released_to_program);
        EXPECT_FALSE(owners.release_to_program(SDL_SCANCODE_PAGEUP, true));
    }
    // Pressed again for the machine now running, it is that machine's own.
    host::KeyOwners owners;
    owners.pressed(SDL_SCANCODE_RIGHT, Owner::program);
    owners.machine_replaced();
    owners.pressed(SDL_SCANCODE_RIGHT, Owner::program);
    EXPECT_TRUE(owners.release_to_program(SDL_SCANCODE_RIGHT, false));
}

TEST(WindowTitle, NamesTheProgram) {
    EXPECT_EQ(host::window_title("drowsmere"), "Drowsmere");
    EXPECT_EQ(host::window_title("toolkit-tour"), "Drowsmere toolkit tour");
}

}  // namespace
