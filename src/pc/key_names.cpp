#include "pc/key_names.h"

#include <cctype>
#include <charconv>
#include <string>

namespace pc {
namespace {

struct NamedKey {
    std::string_view name;
    Key key;
};

// The keys that type no character by themselves, or whose character is a
// poor thing to write on a command line. Where people say a key two ways,
// both are here.
constexpr NamedKey named_keys[] = {
    {"space", Key::space},        {"esc", Key::escape},          {"escape", Key::escape},
    {"enter", Key::enter},        {"return", Key::enter},        {"tab", Key::tab},
    {"backspace", Key::backspace}, {"insert", Key::insert},      {"ins", Key::insert},
    {"delete", Key::del},         {"del", Key::del},             {"home", Key::home},
    {"end", Key::end},            {"pageup", Key::page_up},      {"pgup", Key::page_up},
    {"pagedown", Key::page_down}, {"pgdn", Key::page_down},      {"up", Key::up},
    {"down", Key::down},          {"left", Key::left},           {"right", Key::right},
    {"pad0", Key::pad_0},         {"pad1", Key::pad_1},          {"pad2", Key::pad_2},
    {"pad3", Key::pad_3},         {"pad4", Key::pad_4},          {"pad5", Key::pad_5},
    {"pad6", Key::pad_6},         {"pad7", Key::pad_7},          {"pad8", Key::pad_8},
    {"pad9", Key::pad_9},         {"pad.", Key::pad_point},      {"pad-", Key::pad_minus},
    {"pad+", Key::pad_plus},      {"pad*", Key::pad_times},      {"pad/", Key::pad_divide},
    {"padenter", Key::pad_enter},
};

std::optional<Key> function_key_named(std::string_view name) {
    if (name.size() < 2 || name.size() > 3 || name[0] != 'f' || name[1] == '0') return std::nullopt;
    int number = 0;
    const auto [end, error] = std::from_chars(name.data() + 1, name.data() + name.size(), number);
    if (error != std::errc{} || end != name.data() + name.size()) return std::nullopt;
    return function_key(number);
}

// The key that types `c` with no Shift, as a key's own name.
std::optional<Key> key_typing_unshifted(char c) {
    const auto ascii = static_cast<std::uint8_t>(c);
    if (ascii <= 0x20 || ascii >= 0x7F) return std::nullopt;
    const std::optional<Key> key = key_typing(ascii);
    if (!key || keystroke(*key).ascii != ascii) return std::nullopt;
    return key;
}

}  // namespace

std::optional<Key> key_named(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.size() == 1) return key_typing_unshifted(lower[0]);
    for (const NamedKey& named : named_keys)
        if (named.name == lower) return named.key;
    return function_key_named(lower);
}

}  // namespace pc
