// The BIOS keyboard buffer fed from a schedule.
#include <gtest/gtest.h>

#include "pc/keyboard.h"

namespace {

// Nothing reads a key here, so what is seen is how many are waiting after
// each due time.
TEST(KeyboardSchedule, KeysArriveWhenDueWhateverOrderTheyWereGivenInAndOnlyOnce) {
    pc::Keyboard keyboard;
    // Given out of time order; 'b' and 'c' share their time.
    keyboard.schedule(30, {0x30, 'b'});
    keyboard.schedule(10, {0x1E, 'a'});
    keyboard.schedule(30, {0x2E, 'c'});
    keyboard.schedule(50, {0x20, 'd'});

    keyboard.deliver_due(9);
    EXPECT_EQ(keyboard.size(), 0u);
    keyboard.deliver_due(10);
    EXPECT_EQ(keyboard.size(), 1u);
    keyboard.deliver_due(29);
    EXPECT_EQ(keyboard.size(), 1u);
    keyboard.deliver_due(30);
    EXPECT_EQ(keyboard.size(), 3u);
    keyboard.deliver_due(30);
    EXPECT_EQ(keyboard.size(), 3u) << "each keystroke is delivered once";
    keyboard.deliver_due(1'000);
    EXPECT_EQ(keyboard.size(), 4u);
}

TEST(KeyboardSchedule, ManyKeysAtOnceFillTheBufferAndTheRestAreDropped) {
    pc::Keyboard keyboard;
    for (int i = 0; i < 40'000; ++i) keyboard.schedule(i % 7, {0x39, ' '});
    keyboard.deliver_due(6);
    EXPECT_EQ(keyboard.size(), pc::Keyboard::capacity);
    EXPECT_TRUE(keyboard.waiting());
}

TEST(KeyboardKeys, APressHoldsTheKeyUntilItsReleaseAndPort60hShowsEachCode) {
    pc::Keyboard keyboard;
    EXPECT_EQ(keyboard.last_code(), 0);
    keyboard.press({0x1E, 'a'});
    keyboard.press({0x4B, 0});
    EXPECT_TRUE(keyboard.held(0x1E));
    EXPECT_TRUE(keyboard.held(0x4B));
    EXPECT_FALSE(keyboard.held(0x4D));
    EXPECT_EQ(keyboard.last_code(), 0x4B);
    keyboard.release(0x1E);
    EXPECT_FALSE(keyboard.held(0x1E));
    EXPECT_TRUE(keyboard.held(0x4B));
    EXPECT_EQ(keyboard.last_code(), 0x9E) << "the break code is the make code with bit 7";
    EXPECT_EQ(keyboard.size(), 2u) << "a release types nothing";
    // A key that never went down (a front end kept it) sends no break code.
    keyboard.release(0x44);
    EXPECT_EQ(keyboard.last_code(), 0x9E);
    // Scan code 0 (a byte no key types) holds nothing.
    keyboard.press({0, 0x01});
    EXPECT_FALSE(keyboard.held(0));
    EXPECT_FALSE(keyboard.held(0x80)) << "no key has a code with bit 7";
}

TEST(KeyboardKeys, ATapIsReleasedLaterAndATapAgainMovesTheReleaseOn) {
    pc::Keyboard keyboard;
    keyboard.tap({0x39, ' '}, 100);
    keyboard.tap({0x1E, 'a'}, 120);
    keyboard.deliver_due(99);
    EXPECT_TRUE(keyboard.held(0x39));
    keyboard.tap({0x39, ' '}, 150);  // the key repeats before its release
    keyboard.deliver_due(120);
    EXPECT_TRUE(keyboard.held(0x39)) << "the first tap's release was moved on";
    EXPECT_FALSE(keyboard.held(0x1E));
    keyboard.deliver_due(150);
    EXPECT_FALSE(keyboard.held(0x39));
    EXPECT_EQ(keyboard.size(), 3u) << "every tap typed its keystroke";
    // A scheduled release is not a tap's: a tap leaves it where it is.
    keyboard.schedule(200, {0x1E, 'a'});
    keyboard.schedule_release(210, 0x1E);
    keyboard.deliver_due(200);
    keyboard.tap({0x1E, 'a'}, 300);
    keyboard.deliver_due(210);
    EXPECT_FALSE(keyboard.held(0x1E));
}

}  // namespace

namespace {

using pc::timeline::retrace_start;

// A keyboard on a clock of its own, stood at the start of `retrace`.
struct KeyboardAt {
    explicit KeyboardAt(std::uint64_t retrace) {
        keyboard.use_clock(clock);
        clock.wait_until(retrace_start(retrace));
    }
    pc::VirtualClock clock;
    pc::Keyboard keyboard;
};

TEST(KeyboardStory, WhatIsPendingIsTheScheduleInTheLogsFormAndPlaysOnAsTheScheduleWould) {
    KeyboardAt at(0);
    pc::KeyLog given;
    given.events = {{5, true, 0x1E, 'a'}, {9, false, 0x1E, 0}, {12, true, 0x39, ' '}};
    at.keyboard.replay(given);
    at.clock.wait_until(retrace_start(9));
    at.keyboard.deliver_due(at.clock.now());
    EXPECT_EQ(at.keyboard.log().events, std::vector<pc::KeyEvent>(given.events.begin(), given.events.begin() + 2));
    EXPECT_EQ(at.keyboard.pending().events, std::vector<pc::KeyEvent>(given.events.begin() + 2, given.events.end()));
}

TEST(KeyboardStory, TypedOverTheFirstLiveKeyDropsEveryKeyScheduledFromItsArrivalOn) {
    KeyboardAt at(20);
    pc::KeyLog given;
    given.events = {{20, true, 0x1E, 'a'}, {25, false, 0x1E, 0}, {30, true, 0x30, 'b'}, {31, false, 0x30, 0}};
    at.keyboard.replay(given);
    at.keyboard.deliver_due(at.clock.now());
    at.keyboard.type_over_at_next_live_key();
    // Halfway into retrace 24: a live key arrives at 25, where the old release was.
    at.clock.wait_until(retrace_start(24) + pc::timeline::frame_period / 2);
    at.keyboard.press({0x2E, 'c'});
    at.clock.wait_until(retrace_start(40));
    at.keyboard.deliver_due(at.clock.now());
    const std::vector<pc::KeyEvent> expected = {{20, true, 0x1E, 'a'}, {25, true, 0x2E, 'c'}};
    EXPECT_EQ(at.keyboard.log().events, expected);
    EXPECT_TRUE(at.keyboard.pending().events.empty());
    // Only the first live key types over: the next ones join the schedule.
    at.keyboard.schedule(retrace_start(50), {0x20, 'd'});
    at.keyboard.press({0x2E, 'c'});
    EXPECT_EQ(at.keyboard.pending().events.size(), 1u);
}

TEST(KeyboardStory, TheReleaseOfAKeyThePcDoesNotHoldTypesNothingOver) {
    KeyboardAt at(10);
    pc::KeyLog given;
    given.events = {{30, true, 0x39, ' '}};
    at.keyboard.replay(given);
    at.keyboard.type_over_at_next_live_key();
    at.keyboard.release(0x4B);  // a key the front end kept for itself
    EXPECT_EQ(at.keyboard.pending().events.back(), given.events[0]);
    at.keyboard.tap({0x1E, 'a'}, retrace_start(12));
    for (const pc::KeyEvent& event : at.keyboard.pending().events) EXPECT_NE(event.retrace, 30u) << "not typed over";
}

}  // namespace
