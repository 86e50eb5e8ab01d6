// The BIOS keyboard buffer fed from a schedule.
#include <gtest/gtest.h>

#include "pc/keyboard.h"

namespace {

// No program takes keys out of the buffer, so what is seen is how many are
// waiting after each due time.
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

}  // namespace
