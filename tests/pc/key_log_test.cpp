// The key log: its text read back as written, every malformed log refused
// on a line that names its line number, and a keyboard that keeps the keys it
// is given and hands a fresh one the same keys at the same retraces.
#include <gtest/gtest.h>

#include "pc/clock.h"
#include "pc/key_log.h"
#include "pc/keyboard.h"

namespace {

using pc::KeyEvent;
using pc::KeyLog;
using pc::timeline::frame_period;

TEST(KeyLog, TextReadsBackAsWritten) {
    const KeyLog log{{{0, true, 0x39, 0x20}, {350, true, 0x1E, 'a'}, {350, false, 0x1E, 0}, {70000, false, 0x7F, 0}}};
    const pc::KeyLogReading reading = pc::parse_key_log(pc::format_key_log(log));
    EXPECT_EQ(reading.error, "");
    EXPECT_EQ(reading.log, log);
}

TEST(KeyLog, ReadsCommentsBlankLinesAndSpacing) {
    const pc::KeyLogReading reading = pc::parse_key_log(
        "# made by hand\r\n\ndrowsmere-keys 1  # the version\n\t12  down 1c 0D\r\n\n  12 up 1C 00 # let go\n");
    EXPECT_EQ(reading.error, "");
    EXPECT_EQ(reading.log, (KeyLog{{{12, true, 0x1C, 0x0D}, {12, false, 0x1C, 0}}}));
}

TEST(KeyLog, RefusesMalformedLogsNamingTheLine) {
    const struct {
        std::string_view text;
        const char* line;  // the start of the message
        const char* says;  // a part of it
    } cases[] = {
        {"", "line 1:", "no 'drowsmere-keys 1'"},
        {"# only a comment\n\n", "line 2:", "no 'drowsmere-keys 1'"},
        {"12 down 39 20\n", "line 1:", "must start with"},
        {"drowsmere-keys 2\n", "line 1:", "version"},
        {"drowsmere-keys\n", "line 1:", "version"},
        {"drowsmere-keys 1\n12 down 39\n", "line 2:", "needs a retrace"},
        {"drowsmere-keys 1\nx12 down 39 20\n", "line 2:", "'x12'"},
        {"drowsmere-keys 1\n-1 down 39 20\n", "line 2:", "'-1'"},
        {"drowsmere-keys 1\n99999999999999999999 down 39 20\n", "line 2:", "not a whole number"},
        {"drowsmere-keys 1\n30000000 down 39 20\n", "line 2:", "not a whole number"},
        {"drowsmere-keys 1\n5 down 39 20\n\n4 up 39 00\n", "line 4:", "comes after retrace 5"},
        {"drowsmere-keys 1\n5 pressed 39 20\n", "line 2:", "neither down nor up"},
        {"drowsmere-keys 1\n5 down 80 20\n", "line 2:", "scan code '80'"},
        {"drowsmere-keys 1\n5 down 3 20\n", "line 2:", "scan code '3'"},
        {"drowsmere-keys 1\n5 down 0x39 20\n", "line 2:", "scan code '0x39'"},
        {"drowsmere-keys 1\n5 down 39 2G\n", "line 2:", "ASCII code '2G'"},
        {"drowsmere-keys 1\n5 down 39 20 extra\n", "line 2:", "unexpected 'extra'"},
        {"drowsmere-keys 1\n5 down 39 20\n6 up 39 00 00\n", "line 3:", "unexpected '00'"},
        {std::string_view("drowsmere-keys 1\n5 down 39\0 20\n", 31), "line 2:", "NUL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        const pc::KeyLogReading reading = pc::parse_key_log(c.text);
        EXPECT_EQ(reading.error.rfind(c.line, 0), 0u) << reading.error;
        EXPECT_NE(reading.error.find(c.says), std::string::npos) << reading.error;
        EXPECT_EQ(reading.error.find('\n'), std::string::npos) << reading.error;
        EXPECT_TRUE(reading.log.events.empty());
    }
}

TEST(KeyLog, AVersionLineAloneIsAnEmptyLog) {
    const pc::KeyLogReading reading = pc::parse_key_log("drowsmere-keys 1\n");
    EXPECT_EQ(reading.error, "");
    EXPECT_TRUE(reading.log.events.empty());
}

// A key handed over between retraces arrives at the next retrace's start,
// one handed over at a start arrives at once, and both are kept with that
// retrace.
TEST(KeyLog, FrontEndKeysArriveAtRetraceStarts) {
    pc::VirtualClock clock;
    pc::Keyboard keyboard;
    keyboard.use_clock(clock);
    clock.wait_until(10 * frame_period);
    keyboard.press({0x1E, 'a'});
    EXPECT_TRUE(keyboard.held(0x1E));
    clock.wait_until(10 * frame_period + 5);
    keyboard.release(0x1E);
    EXPECT_TRUE(keyboard.held(0x1E)) << "released before its retrace came";
    keyboard.deliver_due(11 * frame_period - 1);
    EXPECT_TRUE(keyboard.held(0x1E));
    keyboard.deliver_due(11 * frame_period);
    EXPECT_FALSE(keyboard.held(0x1E));
    EXPECT_EQ(keyboard.log(), (KeyLog{{{10, true, 0x1E, 'a'}, {11, false, 0x1E, 0}}}));
}

// A terminal's tap (a press with a release to come) is kept as both, the
// release at a retrace after the press.
TEST(KeyLog, ATapIsKeptAsAPressAndARelease) {
    pc::VirtualClock clock;
    pc::Keyboard keyboard;
    keyboard.use_clock(clock);
    clock.wait_until(3 * frame_period + 1);
    keyboard.tap({0x10, 'q'}, 3 * frame_period + 2);
    keyboard.deliver_due(100 * frame_period);
    EXPECT_EQ(keyboard.log(), (KeyLog{{{4, true, 0x10, 'q'}, {5, false, 0x10, 0}}}));
}

// The log of one keyboard, replayed into a fresh one, gives the same keys,
// buffer, held keys and port 60h code at every retrace.
TEST(KeyLog, AReplayedLogGivesTheSameKeyboardAtEveryRetrace) {
    pc::VirtualClock live_clock;
    pc::Keyboard live;
    live.use_clock(live_clock);
    const struct {
        pc::Time at;
        int what;  // 0 press, 1 release, 2 tap
        pc::Keystroke key;
    } inputs[] = {
        {frame_period / 2, 0, {0x39, ' '}}, {frame_period * 2, 1, {0x39, 0}}, {frame_period * 2, 2, {0x1E, 'a'}},
        {frame_period * 5 + 7, 0, {0x4B, 0}}, {frame_period * 5 + 9, 0, {0x4B, 0}}, {frame_period * 6, 1, {0x4B, 0}},
    };
    std::vector<std::tuple<std::size_t, bool, bool, std::uint8_t>> live_states;
    std::size_t next = 0;
    for (std::uint64_t retrace = 0; retrace < 12; ++retrace) {
        for (; next < std::size(inputs) && inputs[next].at < pc::timeline::retrace_start(retrace + 1); ++next) {
            live_clock.wait_until(inputs[next].at);
            live.deliver_due(inputs[next].at);
            if (inputs[next].what == 0) live.press(inputs[next].key);
            if (inputs[next].what == 1) live.release(inputs[next].key.scan_code);
            if (inputs[next].what == 2) live.tap(inputs[next].key, inputs[next].at + frame_period * 2);
        }
        live.deliver_due(pc::timeline::retrace_start(retrace + 1) - 1);
        live_states.emplace_back(live.size(), live.held(0x39), live.held(0x4B), live.last_code());
    }

    pc::Keyboard replayed;
    replayed.replay(pc::parse_key_log(pc::format_key_log(live.log())).log);
    for (std::uint64_t retrace = 0; retrace < 12; ++retrace) {
        SCOPED_TRACE(retrace);
        replayed.deliver_due(pc::timeline::retrace_start(retrace + 1) - 1);
        EXPECT_EQ(std::make_tuple(replayed.size(), replayed.held(0x39), replayed.held(0x4B), replayed.last_code()),
                  live_states[retrace]);
    }
    EXPECT_EQ(replayed.log(), live.log());
    for (;;) {
        const std::optional<pc::Keystroke> from_live = live.take();
        EXPECT_EQ(from_live, replayed.take());
        if (!from_live) break;
    }
}

}  // namespace
