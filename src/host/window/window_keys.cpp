#include "host/window/window_keys.h"

#include <array>
#include <cstdint>

#include "pc/hardware_numbers.h"

namespace host {
namespace {

struct PcKey {
    std::uint8_t scan = 0;    // 0: the PC has no such key
    std::uint8_t plain = 0;   // ASCII unshifted (0 for keys that type no character)
    std::uint8_t shifted = 0;
};

// Indexed by SDL_Scancode, which numbers keys by their place on a US keyboard.
constexpr std::array<PcKey, SDL_NUM_SCANCODES> make_table() {
    std::array<PcKey, SDL_NUM_SCANCODES> t{};
    constexpr std::uint8_t letter_scans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                               0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                               0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    for (int i = 0; i < 26; ++i)
        t[SDL_SCANCODE_A + i] = {letter_scans[i], static_cast<std::uint8_t>('a' + i), static_cast<std::uint8_t>('A' + i)};
    constexpr char digits_shifted[] = "!@#$%^&*()";
    for (int i = 0; i < 9; ++i)
        t[SDL_SCANCODE_1 + i] = {static_cast<std::uint8_t>(0x02 + i), static_cast<std::uint8_t>('1' + i),
                                 static_cast<std::uint8_t>(digits_shifted[i])};
    t[SDL_SCANCODE_0] = {0x0B, '0', ')'};
    t[SDL_SCANCODE_RETURN] = {pc::scan_enter, '\r', '\r'};
    t[SDL_SCANCODE_ESCAPE] = {pc::scan_escape, 0x1B, 0x1B};
    t[SDL_SCANCODE_BACKSPACE] = {pc::scan_backspace, 0x08, 0x08};
    t[SDL_SCANCODE_TAB] = {pc::scan_tab, '\t', 0};
    t[SDL_SCANCODE_SPACE] = {pc::scan_space, ' ', ' '};
    t[SDL_SCANCODE_MINUS] = {0x0C, '-', '_'};
    t[SDL_SCANCODE_EQUALS] = {0x0D, '=', '+'};
    t[SDL_SCANCODE_LEFTBRACKET] = {0x1A, '[', '{'};
    t[SDL_SCANCODE_RIGHTBRACKET] = {0x1B, ']', '}'};
    t[SDL_SCANCODE_BACKSLASH] = {0x2B, '\\', '|'};
    t[SDL_SCANCODE_SEMICOLON] = {0x27, ';', ':'};
    t[SDL_SCANCODE_APOSTROPHE] = {0x28, '\'', '"'};
    t[SDL_SCANCODE_GRAVE] = {0x29, '`', '~'};
    t[SDL_SCANCODE_COMMA] = {0x33, ',', '<'};
    t[SDL_SCANCODE_PERIOD] = {0x34, '.', '>'};
    t[SDL_SCANCODE_SLASH] = {0x35, '/', '?'};
    for (int i = 0; i < 10; ++i) t[SDL_SCANCODE_F1 + i] = {static_cast<std::uint8_t>(0x3B + i), 0, 0};
    t[SDL_SCANCODE_INSERT] = {0x52, 0, 0};
    t[SDL_SCANCODE_DELETE] = {0x53, 0, 0};
    t[SDL_SCANCODE_HOME] = {0x47, 0, 0};
    t[SDL_SCANCODE_END] = {0x4F, 0, 0};
    t[SDL_SCANCODE_PAGEUP] = {0x49, 0, 0};
    t[SDL_SCANCODE_PAGEDOWN] = {0x51, 0, 0};
    t[SDL_SCANCODE_UP] = {0x48, 0, 0};
    t[SDL_SCANCODE_DOWN] = {0x50, 0, 0};
    t[SDL_SCANCODE_LEFT] = {0x4B, 0, 0};
    t[SDL_SCANCODE_RIGHT] = {0x4D, 0, 0};
    // The keypad types its digits only with Num Lock on (see keystroke_for).
    t[SDL_SCANCODE_KP_7] = {0x47, 0, '7'};
    t[SDL_SCANCODE_KP_8] = {0x48, 0, '8'};
    t[SDL_SCANCODE_KP_9] = {0x49, 0, '9'};
    t[SDL_SCANCODE_KP_4] = {0x4B, 0, '4'};
    t[SDL_SCANCODE_KP_5] = {0x4C, 0, '5'};
    t[SDL_SCANCODE_KP_6] = {0x4D, 0, '6'};
    t[SDL_SCANCODE_KP_1] = {0x4F, 0, '1'};
    t[SDL_SCANCODE_KP_2] = {0x50, 0, '2'};
    t[SDL_SCANCODE_KP_3] = {0x51, 0, '3'};
    t[SDL_SCANCODE_KP_0] = {0x52, 0, '0'};
    t[SDL_SCANCODE_KP_PERIOD] = {0x53, 0, '.'};
    t[SDL_SCANCODE_KP_MINUS] = {0x4A, '-', '-'};
    t[SDL_SCANCODE_KP_PLUS] = {0x4E, '+', '+'};
    t[SDL_SCANCODE_KP_MULTIPLY] = {0x37, '*', '*'};
    t[SDL_SCANCODE_KP_DIVIDE] = {0x35, '/', '/'};
    t[SDL_SCANCODE_KP_ENTER] = {pc::scan_enter, '\r', '\r'};
    return t;
}

constexpr std::array<PcKey, SDL_NUM_SCANCODES> pc_keys = make_table();

// The keypad's digit and point keys, which double as cursor keys.
bool on_number_pad(SDL_Scancode key) { return key >= SDL_SCANCODE_KP_1 && key <= SDL_SCANCODE_KP_PERIOD; }

}  // namespace

std::optional<pc::Keystroke> keystroke_for(SDL_Scancode key, Uint16 modifiers) {
    if (key < 0 || key >= SDL_NUM_SCANCODES) return std::nullopt;
    const PcKey& pc_key = pc_keys[key];
    if (pc_key.scan == 0) return std::nullopt;
    // With Alt held the BIOS reports the scan code alone.
    if (modifiers & KMOD_ALT) return pc::Keystroke{pc_key.scan, 0};
    const bool shift = (modifiers & KMOD_SHIFT) != 0;
    const bool ctrl = (modifiers & KMOD_CTRL) != 0;
    const bool letter = key >= SDL_SCANCODE_A && key <= SDL_SCANCODE_Z;
    std::uint8_t ascii = 0;
    if (on_number_pad(key)) {
        ascii = (modifiers & KMOD_NUM) ? pc_key.shifted : 0;
    } else if (ctrl && letter) {
        ascii = static_cast<std::uint8_t>(pc_key.plain - 'a' + 1);  // Ctrl+A is 01h
    } else {
        // Caps Lock shifts letters only, as on a PC.
        const bool upper = letter ? shift != ((modifiers & KMOD_CAPS) != 0) : shift;
        ascii = upper ? pc_key.shifted : pc_key.plain;
    }
    return pc::Keystroke{pc_key.scan, ascii};
}

WindowCommand window_command_for(SDL_Scancode key, Uint16 modifiers, bool paused) {
    if (key == SDL_SCANCODE_F11) return WindowCommand::toggle_fullscreen;
    if (key == SDL_SCANCODE_F12) return WindowCommand::screenshot;
    if (key == SDL_SCANCODE_PAUSE || key == SDL_SCANCODE_F9) return WindowCommand::toggle_pause;
    if (key == SDL_SCANCODE_F10 && paused) return WindowCommand::step_retrace;
    if ((key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER) && (modifiers & KMOD_ALT))
        return WindowCommand::toggle_fullscreen;
    return WindowCommand::none;
}

}  // namespace host
