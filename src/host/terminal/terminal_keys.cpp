#include "host/terminal/terminal_keys.h"

#include <optional>

#include "pc/us_keyboard.h"

namespace host {

pc::Keystroke terminal_keystroke(unsigned char byte) {
    // Terminals send DEL for their Backspace key, and a newline for Enter
    // when they translate it; every other byte is the character itself.
    std::optional<pc::Key> key;
    if (byte == 0x7F)
        key = pc::Key::backspace;
    else if (byte == '\n')
        key = pc::Key::enter;
    else
        key = pc::key_typing(byte);
    return pc::Keystroke{key ? pc::scan_code(*key) : std::uint8_t{0}, byte};
}

pc::Time terminal_release_time(pc::Time now) {
    constexpr pc::Time retraces_held = 5;
    return (now / pc::timeline::frame_period + retraces_held) * pc::timeline::frame_period;
}

std::optional<TerminalKeySequence> terminal_key_at(std::span<const unsigned char> bytes) {
    if (bytes.size() < 3 || bytes[0] != 0x1B || (bytes[1] != '[' && bytes[1] != 'O')) return std::nullopt;
    // ESC [ or ESC O, then a final letter: the arrows and Home.
    switch (bytes[2]) {
        case 'D': return TerminalKeySequence{TerminalKey::left, 3};
        case 'C': return TerminalKeySequence{TerminalKey::right, 3};
        case 'H': return TerminalKeySequence{TerminalKey::home, 3};
        default: break;
    }
    if (bytes[1] != '[') return std::nullopt;
    // ESC [ number (; modifiers) ~: the keys of the editing pad and F9, F10.
    std::size_t end = 2;
    unsigned number = 0;
    while (end < bytes.size() && end < 8 && bytes[end] >= '0' && bytes[end] <= '9') number = number * 10 + (bytes[end++] - '0');
    if (end == 2) return std::nullopt;
    while (end < bytes.size() && end < 12 && (bytes[end] == ';' || (bytes[end] >= '0' && bytes[end] <= '9'))) ++end;
    if (end >= bytes.size() || bytes[end] != '~') return std::nullopt;
    const std::size_t length = end + 1;
    switch (number) {
        case 1:
        case 7: return TerminalKeySequence{TerminalKey::home, length};
        case 5: return TerminalKeySequence{TerminalKey::page_up, length};
        case 6: return TerminalKeySequence{TerminalKey::page_down, length};
        case 20: return TerminalKeySequence{TerminalKey::f9, length};
        case 21: return TerminalKeySequence{TerminalKey::f10, length};
        default: return std::nullopt;
    }
}

}  // namespace host
