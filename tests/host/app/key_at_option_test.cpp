// --key-at and --key-up-at take one plain decimal number of seconds and
// nothing a general number reader would also take, then perhaps a key's name.
#include <gtest/gtest.h>

#include "host/app/options.h"
#include "pc/us_keyboard.h"

namespace {

TEST(KeyAtOption, TakesPlainDecimalSecondsOnly) {
    const struct {
        const char* text;
        double seconds;  // < 0: refused
    } cases[] = {
        {"0", 0.0},       {"5", 5.0},        {"2.5", 2.5},      {"007", 7.0},     {"0.125", 0.125},
        {"86399.999", 86'399.999},
        {"0x10", -1},     {" 5", -1},        {"5 ", -1},        {"+5", -1},       {"-1", -1},
        {"1e2", -1},      {"5.", -1},        {".5", -1},        {"", -1},         {"inf", -1},
        {"nan", -1},      {"1,5", -1},       {"1.2.3", -1},     {"86400", -1},    {"5s", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        const host::ParseResult r = host::parse_options({"--key-at", c.text});
        if (c.seconds < 0) {
            EXPECT_NE(r.error.find("--key-at"), std::string::npos) << r.error;
            EXPECT_NE(r.error.find(std::string("'") + c.text + "'"), std::string::npos) << r.error;
        } else {
            EXPECT_EQ(r.error, "");
            EXPECT_EQ(r.options.scheduled_keys, std::vector<host::ScheduledKey>{{.seconds = c.seconds}});
        }
    }
}

// The scan codes are those of the PC/AT keyboard's set 1, and the ASCII what
// the key types without Shift.
TEST(KeyAtOption, NamesAKeyAfterTheTime) {
    const struct {
        const char* text;
        std::uint8_t scan;
        std::uint8_t ascii;
    } cases[] = {
        {"1:space", 0x39, ' '}, {"1:esc", 0x01, 0x1B},  {"1:Escape", 0x01, 0x1B}, {"1:enter", 0x1C, 0x0D},
        {"1:left", 0x4B, 0},    {"1:right", 0x4D, 0},   {"1:up", 0x48, 0},        {"1:down", 0x50, 0},
        {"1:a", 0x1E, 'a'},     {"1:A", 0x1E, 'a'},     {"1:q", 0x10, 'q'},       {"1:7", 0x08, '7'},
        {"1:0", 0x0B, '0'},     {"1:f1", 0x3B, 0},      {"1:F10", 0x44, 0},       {"1:tab", 0x0F, 0x09},
        {"1:backspace", 0x0E, 0x08}, {"1:-", 0x0C, '-'}, {"1:/", 0x35, '/'},      {"1:;", 0x27, ';'},
        {"1:pgdn", 0x51, 0},    {"1:del", 0x53, 0},     {"1:pad5", 0x4C, 0},      {"2.5:home", 0x47, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        for (const char* option : {"--key-at", "--key-up-at"}) {
            const host::ParseResult r = host::parse_options({option, c.text});
            ASSERT_EQ(r.error, "");
            ASSERT_EQ(r.options.scheduled_keys.size(), 1u);
            const host::ScheduledKey& scheduled = r.options.scheduled_keys[0];
            EXPECT_EQ(scheduled.release, std::string(option) == "--key-up-at");
            EXPECT_EQ(pc::keystroke(scheduled.key), (pc::Keystroke{c.scan, c.ascii}));
        }
    }
}

// A name that is no key is refused on one line that names the option, the
// name and the whole value; the time's own refusal is unchanged.
TEST(KeyAtOption, RefusesWhatIsNoKey) {
    for (const char* text : {"1:", "1:spacebar", "1:f11", "1:f0", "1:f01", "1:shift", "1:!", "1:A:b", "1: a",
                             "1:pad", "1:\x01"}) {
        SCOPED_TRACE(text);
        for (const std::string option : {"--key-at", "--key-up-at"}) {
            const host::ParseResult r = host::parse_options({option, text});
            EXPECT_EQ(r.error.rfind(option + " ", 0), 0u) << r.error;
            EXPECT_NE(r.error.find(std::string("'") + text + "'"), std::string::npos) << r.error;
            EXPECT_NE(r.error.find("key"), std::string::npos) << r.error;
            EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
        }
    }
    for (const char* text : {":a", "x:a", "-1:a", "1e2:esc"}) {
        const host::ParseResult r = host::parse_options({"--key-at", text});
        EXPECT_NE(r.error.find("a time in seconds"), std::string::npos) << text << ": " << r.error;
    }
}

}  // namespace
