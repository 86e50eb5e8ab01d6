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

}  // namespace host
