// Bytes typed on the terminal as the keystrokes of the US keys that type them.
#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string_view>

#include "host/terminal/terminal_keys.h"
#include "support/vga_timing.h"

namespace {

TEST(TerminalKeys, EachByteIsItsCharacterWithTheScanCodeOfTheKeyThatTypesIt) {
    const struct {
        unsigned char byte;
        std::uint8_t scan;
    } cases[] = {
        {'a', 0x1E}, {'A', 0x1E}, {'q', 0x10}, {'m', 0x32}, {'z', 0x2C}, {'1', 0x02}, {'!', 0x02},
        {'0', 0x0B}, {' ', 0x39}, {'-', 0x0C}, {'?', 0x35}, {'~', 0x29}, {'\\', 0x2B}, {'"', 0x28},
        {'\r', 0x1C},   // Enter
        {'\n', 0x1C},   // Enter, where the terminal turns it into a newline
        {0x7F, 0x0E},   // the terminal's Backspace sends DEL
        {0x08, 0x0E},   // ...or BS
        {0x09, 0x0F},   // Tab
        {0x1B, 0x01},   // Escape, and the start of every escape sequence
        {0x03, 0x2E},   // Ctrl+C, when the terminal passes it on
        {0x1C, 0x00},   // no US key types these
        {0xE9, 0x00},
    };
    for (const auto& c : cases) {
        const pc::Keystroke typed = host::terminal_keystroke(c.byte);
        EXPECT_EQ(typed.scan_code, c.scan) << "byte " << int{c.byte};
        EXPECT_EQ(typed.ascii, c.byte) << "the character is passed on as typed";
    }
}

// The terminal hears no releases: a byte's key is let go at the start of the
// fifth retrace after it came, 4 to 5 frames (57-71 ms) later.
TEST(TerminalKeys, AByteIsAPressReleasedAtTheFifthRetraceAfterIt) {
    constexpr pc::Time frame = testing_support::retrace_units;
    const struct {
        pc::Time now, released;
    } cases[] = {
        {0, 5 * frame}, {1, 5 * frame}, {frame - 1, 5 * frame}, {frame, 6 * frame}, {10 * frame + 7, 15 * frame},
    };
    for (const auto& c : cases) EXPECT_EQ(host::terminal_release_time(c.now), c.released) << c.now;
    const double held_ms = static_cast<double>(host::terminal_release_time(frame - 1) - (frame - 1)) /
                           static_cast<double>(testing_support::units_per_second) * 1000.0;
    EXPECT_GT(held_ms, testing_support::tick_ms) << "a program that looks once a tick sees it";
}

// The keys a paused show is moved with, as xterm and the Linux console send
// them; what follows a sequence is left for the bytes after it.
TEST(TerminalKeys, TheSeekKeysAreKnownByTheirEscapeSequencesAndNothingElseIs) {
    using host::TerminalKey;
    const struct {
        std::string_view bytes;
        std::optional<TerminalKey> key;
        std::size_t length;
    } cases[] = {
        {"\x1b[D", TerminalKey::left, 3},       {"\x1bOD", TerminalKey::left, 3},
        {"\x1b[Cx", TerminalKey::right, 3},     {"\x1b[H", TerminalKey::home, 3},
        {"\x1bOH", TerminalKey::home, 3},       {"\x1b[1~", TerminalKey::home, 4},
        {"\x1b[7~", TerminalKey::home, 4},      {"\x1b[5~", TerminalKey::page_up, 4},
        {"\x1b[6~\x1b[6~", TerminalKey::page_down, 4},
        {"\x1b[20~", TerminalKey::f9, 5},       {"\x1b[21~", TerminalKey::f10, 5},
        {"\x1b[21;5~", TerminalKey::f10, 7},    // with Ctrl
        {"\x1b[A", std::nullopt, 0},            // Up: the program's
        {"\x1b[19~", std::nullopt, 0},          // F8
        {"\x1b[2", std::nullopt, 0},            // cut short
        {"\x1b", std::nullopt, 0},              // Escape alone
        {"\x1b[~", std::nullopt, 0},
        {"[D", std::nullopt, 0},
        {"a", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(c.bytes.data());
        const auto found = host::terminal_key_at(std::span(bytes, c.bytes.size()));
        ASSERT_EQ(found.has_value(), c.key.has_value()) << testing::PrintToString(c.bytes);
        if (!found) continue;
        EXPECT_EQ(found->key, *c.key) << testing::PrintToString(c.bytes);
        EXPECT_EQ(found->length, c.length) << testing::PrintToString(c.bytes);
    }
}

}  // namespace
