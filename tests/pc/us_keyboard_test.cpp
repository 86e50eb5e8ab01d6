// The US keyboard against the PC/AT's own numbering: set 1 counts the keys
// of each typewriter row from left to right, so each row is written here as
// the characters on its caps and the code of its first key.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "pc/us_keyboard.h"

namespace pc {
// Google Test finds this printer by argument-dependent lookup, so it has to stand in the namespace
// of Keystroke; in the anonymous namespace below it would not be found. Each byte is widened with
// int{} because a std::uint8_t streams as a character, not a number.
void PrintTo(const Keystroke& key, std::ostream* out) {
    *out << std::hex << "{scan " << int{key.scan_code} << ", ASCII " << int{key.ascii} << "}";
}
}  // namespace pc

namespace {

using pc::Key;
using pc::KeyModifiers;

// One run of neighbouring keys. The three sequences run in parallel: plain[i], shifted[i] and
// keys[i] describe the same key, whose scan code is first_scan + i.
struct Row {
    std::uint8_t first_scan;
    std::string_view plain;
    std::string_view shifted;
    std::vector<Key> keys;
};

// Each row must be unbroken in scan codes, since only its first code is written down. The third
// starts at 0x1E and has twelve keys, so its last, the grave accent, is 0x1E + 11 = 0x29. The
// fourth starts again at 0x2B with the backslash, because 0x2A is the left Shift key and types
// nothing.
const Row typewriter_rows[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+",
     {Key::digit_1, Key::digit_2, Key::digit_3, Key::digit_4, Key::digit_5, Key::digit_6, Key::digit_7,
      Key::digit_8, Key::digit_9, Key::digit_0, Key::minus, Key::equals}},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}",
     {Key::q, Key::w, Key::e, Key::r, Key::t, Key::y, Key::u, Key::i, Key::o, Key::p, Key::left_bracket,
      Key::right_bracket}},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~",
     {Key::a, Key::s, Key::d, Key::f, Key::g, Key::h, Key::j, Key::k, Key::l, Key::semicolon, Key::apostrophe,
      Key::grave}},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?",
     {Key::backslash, Key::z, Key::x, Key::c, Key::v, Key::b, Key::n, Key::m, Key::comma, Key::period, Key::slash}},
};

// Checks both directions for each key: from key to scan code and characters, and from either
// character back to the key.
TEST(UsKeyboard, TypewriterRowsAreNumberedAlongTheRowAndTypeTheirCaps) {
    for (const Row& row : typewriter_rows) {
        // These must stop the test, not just fail it: the loop below indexes both strings by the
        // position in keys, and a shorter string would be read past its end.
        ASSERT_EQ(row.keys.size(), row.plain.size());
        ASSERT_EQ(row.keys.size(), row.shifted.size());
        for (std::size_t i = 0; i < row.keys.size(); ++i) {
            const Key key = row.keys[i];
            const auto plain = static_cast<std::uint8_t>(row.plain[i]);
            const auto shifted = static_cast<std::uint8_t>(row.shifted[i]);
            SCOPED_TRACE(row.plain.substr(i, 1));
            // In the second row, for example, the key for 'e' is at i = 2, so 0x10 + 2 = 0x12 is
            // expected.
            EXPECT_EQ(pc::scan_code(key), row.first_scan + i);
            EXPECT_EQ(pc::keystroke(key).scan_code, row.first_scan + i);
            EXPECT_EQ(pc::keystroke(key).ascii, plain);
            EXPECT_EQ(pc::keystroke(key, {.shift = true}).ascii, shifted);
            // Both characters of a cap lead back to one key, so the caller of key_typing has to
            // work out from the character whether Shift is needed. A character that finds no key
            // compares unequal here and fails without throwing.
            EXPECT_EQ(pc::key_typing(plain), key);
            EXPECT_EQ(pc::key_typing(shifted), key);
        }
    }
}

// A key with the ASCII code it gives in two states, 0 standing for none. The first test using it
// reads `shifted` as the code with Shift, the keypad test as the code with Num Lock.
struct KeyCap {
    Key key;
    std::uint8_t scan;
    std::uint8_t plain;
    std::uint8_t shifted;
};

// A scan code alone does not name a key: both Enter keys send 0x1C, and the keypad's divide key
// sends 0x35 like the slash in the rows above. Tab is the one key here whose ASCII code changes
// with Shift, from 0x09 to 0.
TEST(UsKeyboard, KeysOutsideTheRowsSendTheirOwnCodes) {
    const KeyCap caps[] = {
        {Key::escape, 0x01, 0x1B, 0x1B},  {Key::backspace, 0x0E, 0x08, 0x08}, {Key::tab, 0x0F, 0x09, 0x00},
        {Key::enter, 0x1C, 0x0D, 0x0D},   {Key::space, 0x39, ' ', ' '},       {Key::f1, 0x3B, 0, 0},
        {Key::f2, 0x3C, 0, 0},            {Key::f5, 0x3F, 0, 0},              {Key::f9, 0x43, 0, 0},
        {Key::f10, 0x44, 0, 0},           {Key::home, 0x47, 0, 0},            {Key::up, 0x48, 0, 0},
        {Key::page_up, 0x49, 0, 0},       {Key::left, 0x4B, 0, 0},            {Key::right, 0x4D, 0, 0},
        {Key::end, 0x4F, 0, 0},           {Key::down, 0x50, 0, 0},            {Key::page_down, 0x51, 0, 0},
        {Key::insert, 0x52, 0, 0},        {Key::del, 0x53, 0, 0},             {Key::pad_minus, 0x4A, '-', '-'},
        {Key::pad_plus, 0x4E, '+', '+'},  {Key::pad_times, 0x37, '*', '*'},   {Key::pad_divide, 0x35, '/', '/'},
        {Key::pad_enter, 0x1C, 0x0D, 0x0D},
    };
    for (const KeyCap& cap : caps) {
        SCOPED_TRACE(testing::Message() << "scan " << std::hex << int{cap.scan});
        EXPECT_EQ(pc::scan_code(cap.key), cap.scan);
        // The extra parentheses keep the comma inside the braces from being taken as a separator
        // of macro arguments.
        EXPECT_EQ(pc::keystroke(cap.key), (pc::Keystroke{cap.scan, cap.plain}));
        EXPECT_EQ(pc::keystroke(cap.key, {.shift = true}), (pc::Keystroke{cap.scan, cap.shifted}));
    }
}

TEST(UsKeyboard, TheKeypadIsACursorPadOrDigitsWithNumLock) {
    // 7 8 9 / 4 5 6 / 1 2 3 / 0 . with the codes of Home Up PgUp, Left - Right,
    // End Down PgDn, Ins Del; 5 has a code of its own.
    const KeyCap pad[] = {
        {Key::pad_7, 0x47, 0, '7'}, {Key::pad_8, 0x48, 0, '8'}, {Key::pad_9, 0x49, 0, '9'},
        {Key::pad_4, 0x4B, 0, '4'}, {Key::pad_5, 0x4C, 0, '5'}, {Key::pad_6, 0x4D, 0, '6'},
        {Key::pad_1, 0x4F, 0, '1'}, {Key::pad_2, 0x50, 0, '2'}, {Key::pad_3, 0x51, 0, '3'},
        {Key::pad_0, 0x52, 0, '0'}, {Key::pad_point, 0x53, 0, '.'},
    };
    // Four states of each key: with neither modifier and with Shift alone the ASCII code is 0,
    // with Num Lock it is the digit or point, and Alt takes it away again even with Num Lock on.
    // The scan code is the same in all four.
    for (const KeyCap& key : pad) {
        SCOPED_TRACE(testing::Message() << "keypad " << char(key.shifted));
        EXPECT_EQ(pc::keystroke(key.key), (pc::Keystroke{key.scan, 0}));
        EXPECT_EQ(pc::keystroke(key.key, {.shift = true}), (pc::Keystroke{key.scan, 0}));
        EXPECT_EQ(pc::keystroke(key.key, {.num_lock = true}), (pc::Keystroke{key.scan, key.shifted}));
        EXPECT_EQ(pc::keystroke(key.key, {.alt = true, .num_lock = true}), (pc::Keystroke{key.scan, 0}));
    }
}

TEST(UsKeyboard, ShiftCapsLockCtrlAndAltFollowTheBiosRules) {
    // Shift and Caps Lock cancel out on a letter. Ctrl keeps the low five bits of the letter's
    // code, so 'z', 0x7A, gives 0x1A, with or without Shift. Alt outranks both Ctrl and Shift and
    // leaves 0, so a program can tell such a key only by its scan code.
    const struct {
        Key key;
        KeyModifiers modifiers;
        std::uint8_t ascii;
    } cases[] = {
        {Key::a, {.caps_lock = true}, 'A'},
        {Key::a, {.shift = true, .caps_lock = true}, 'a'},
        {Key::digit_9, {.caps_lock = true}, '9'},  // Caps Lock leaves all but letters alone
        {Key::slash, {.caps_lock = true}, '/'},
        {Key::a, {.ctrl = true}, 0x01},
        {Key::c, {.ctrl = true}, 0x03},
        {Key::z, {.ctrl = true}, 0x1A},
        {Key::z, {.shift = true, .ctrl = true}, 0x1A},
        {Key::x, {.alt = true}, 0},
        {Key::x, {.ctrl = true, .alt = true}, 0},
        {Key::escape, {.alt = true}, 0},
        {Key::digit_1, {.shift = true, .alt = true}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scan " << std::hex << int{pc::scan_code(c.key)});
        const pc::Keystroke typed = pc::keystroke(c.key, c.modifiers);
        EXPECT_EQ(typed.scan_code, pc::scan_code(c.key)) << "modifiers never change the code";
        EXPECT_EQ(typed.ascii, c.ascii);
    }
}

// Runs over the 95 printable ASCII codes, space to tilde, so that any text can be turned into
// keystrokes.
TEST(UsKeyboard, EveryPrintableCharacterHasAKeyThatTypesIt) {
    for (int code = 0x20; code <= 0x7E; ++code) {
        const auto ascii = static_cast<std::uint8_t>(code);
        const auto key = pc::key_typing(ascii);
        // Stops the test when no key is found, because the next line dereferences the result.
        ASSERT_TRUE(key.has_value()) << char(code);
        // One of the two states is enough: for 'A' the key gives 'a' when plain and matches only
        // with Shift.
        EXPECT_TRUE(pc::keystroke(*key).ascii == ascii || pc::keystroke(*key, {.shift = true}).ascii == ascii)
            << char(code);
    }
}

// Several keys can give the same code, so the table settles which one key_typing prefers. 0x0D
// could come from Enter, the keypad's Enter or Ctrl+M, and the answer is Enter.
TEST(UsKeyboard, ControlCodesComeFromTheirKeysOrCtrlAndALetter) {
    const struct {
        std::uint8_t ascii;
        std::optional<Key> key;
    } cases[] = {
        {0x01, Key::a},      {0x03, Key::c},     {0x0A, Key::j},         {0x1A, Key::z},
        // Keys that type the code themselves, not Ctrl+H, I and M.
        {0x08, Key::backspace}, {0x09, Key::tab}, {0x0D, Key::enter},    {0x1B, Key::escape},
        // The typewriter block's key, not the keypad's.
        {'7', Key::digit_7}, {'-', Key::minus}, {'*', Key::digit_8},    {'+', Key::equals},
        {'/', Key::slash},
        // Codes no key of this layout types.
        {0x00, std::nullopt}, {0x1C, std::nullopt}, {0x1F, std::nullopt}, {0x7F, std::nullopt},
        {0x80, std::nullopt}, {0xFF, std::nullopt},
    };
    // Both sides may be empty: a code no key types passes only if the lookup finds nothing as
    // well.
    for (const auto& c : cases) EXPECT_EQ(pc::key_typing(c.ascii), c.key) << "ASCII " << std::hex << int{c.ascii};
}

TEST(UsKeyboard, LettersDigitsAndFunctionKeysAreFoundByName) {
    // Letters are accepted in either case and lead to the same key, which carries no Shift state.
    EXPECT_EQ(pc::letter_key('a'), Key::a);
    EXPECT_EQ(pc::letter_key('Q'), Key::q);
    EXPECT_EQ(pc::letter_key('z'), Key::z);
    EXPECT_EQ(pc::digit_key('0'), Key::digit_0);
    EXPECT_EQ(pc::digit_key('9'), Key::digit_9);
    EXPECT_EQ(pc::function_key(1), Key::f1);
    EXPECT_EQ(pc::function_key(10), Key::f10);
    // Just outside each run.
    for (const char c : {'@', '[', '`', '{', '1'}) EXPECT_FALSE(pc::letter_key(c)) << c;
    // '/' and ':' are the ASCII neighbours of '0' and '9', so a range check that is off by one at
    // either end shows up here.
    for (const char c : {'/', ':', 'a'}) EXPECT_FALSE(pc::digit_key(c)) << c;
    // Function keys count from 1 to 10, so 0 is refused as well as 11 and negative numbers.
    for (const int n : {0, 11, -1}) EXPECT_FALSE(pc::function_key(n)) << n;
}

}  // namespace
