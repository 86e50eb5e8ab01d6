// Reading keystrokes and held keys on the virtual clock, with keys on a
// schedule or pressed by a front end as it is shown a retrace.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "pc/display.h"
#include "pc/hardware_numbers.h"
#include "pc/machine.h"
#include "pc/platform.h"
#include "support/guest_clock.h"
#include "support/guest_run.h"
#include "support/key_at_retrace.h"
#include "support/vga_timing.h"
#include "toolkit/hardware.h"
#include "toolkit/keys.h"

using namespace drowsmere;

namespace {

using namespace guest_clock;
using testing_support::KeyAtRetrace;

struct Read {
    std::uint16_t key;
    Time at;
};

Time now() { return pc::current_machine().now(); }

std::vector<Read> read_keys(GuestMachine& guest, int count) {
    std::vector<Read> reads;
    guest.run([&] {
        for (int i = 0; i < count; ++i) {
            const std::uint16_t key = read_key();
            reads.push_back({key, now()});
        }
    });
    return reads;
}

// Set 1 scan codes and ASCII as INT 16h gives them in AX: AH the scan code.
constexpr std::uint16_t key_a = 0x1E61, key_b = 0x3062, key_escape = 0x011B, key_left = 0x4B00;

TEST(ReadKey, TakesScheduledKeysInTimeOrderEachAtItsMoment) {
    GuestMachine guest;
    auto& keyboard = guest.machine.keyboard();
    keyboard.schedule(2 * units_per_second, {0x30, 'b'});
    keyboard.schedule(units_per_second, {0x1E, 'a'});
    keyboard.schedule(2 * units_per_second, {0x01, 0x1B});  // after 'b', at the same moment
    keyboard.schedule(3 * units_per_second + 12'345, {0x4B, 0});
    const std::vector<Read> reads = read_keys(guest, 4);
    ASSERT_EQ(reads.size(), 4u);
    const Read expected[] = {{key_a, units_per_second},
                             {key_b, 2 * units_per_second},
                             {key_escape, 2 * units_per_second},
                             {key_left, 3 * units_per_second + 12'345}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(reads[i].key, expected[i].key) << i;
        EXPECT_EQ(reads[i].at, expected[i].at) << i;
    }
    EXPECT_FALSE(guest.machine.keyboard().waiting()) << "each key is taken out as it is read";
}

TEST(ReadKey, AKeyAlreadyWaitingIsReadAtOnce) {
    GuestMachine guest;
    guest.machine.keyboard().press({0x39, ' '});
    const std::vector<Read> reads = read_keys(guest, 1);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].key, 0x3920);
    EXPECT_EQ(reads[0].at, 0);
}

// 16 keys before a read: the ring of 16 keeps 15, the first ones, in their
// order; the 16th is dropped. Once one is read there is room again.
TEST(ReadKey, AFullBufferKeepsTheFirstFifteenAndDropsTheSixteenth) {
    GuestMachine guest;
    const std::uint8_t letter_scans[] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23,
                                         0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19};  // a to p
    for (std::size_t i = 0; i < 16; ++i)
        guest.machine.keyboard().schedule(frame, {letter_scans[i], static_cast<std::uint8_t>('a' + i)});
    guest.machine.keyboard().schedule(units_per_second, {0x10, 'q'});
    std::vector<std::uint16_t> keys;
    bool more_after_fifteen = true;
    bool p_held = false;
    Time q_at = 0;
    guest.run([&] {
        for (int i = 0; i < 15; ++i) keys.push_back(read_key());
        std::uint16_t ignored = 0;
        more_after_fifteen = peek_key(&ignored);
        p_held = key_down(0x19);
        keys.push_back(read_key());
        q_at = now();
    });
    ASSERT_EQ(keys.size(), 16u);
    for (std::size_t i = 0; i < 15; ++i)
        EXPECT_EQ(keys[i], letter_scans[i] << 8 | ('a' + i)) << "key " << i;
    EXPECT_FALSE(more_after_fifteen) << "'p' came to a full buffer";
    EXPECT_TRUE(p_held) << "a dropped key still went down";
    EXPECT_EQ(keys[15], 0x1071) << "'q' came once there was room";
    EXPECT_EQ(q_at, units_per_second);
}

TEST(ReadKey, OnTheRealClockAWaitingReadSleepsToTheKeysMoment) {
    // Timed from before the machine is built: its clock starts counting then,
    // so a busy host that takes long to build it cannot shorten the wait seen.
    const auto started = std::chrono::steady_clock::now();
    GuestMachine guest(pc::MachineConfig{.real_time = true});
    const Time due = units_per_second / 20;  // 50 ms
    guest.machine.keyboard().schedule(due, {0x1E, 'a'});
    const std::vector<Read> reads = read_keys(guest, 1);
    const auto waited = std::chrono::steady_clock::now() - started;
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].key, key_a);
    EXPECT_EQ(reads[0].at, due) << "the program's time is the key's, however late the host woke";
    EXPECT_GE(waited, std::chrono::milliseconds(50));
}

TEST(ReadKey, AWaitingReadEndsAtTheRetraceAFrontEndsKeyCameWith) {
    GuestMachine guest;
    KeyAtRetrace typist(25);
    guest.machine.attach(typist);
    const std::vector<Read> reads = read_keys(guest, 1);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].key, 0x1C0D);
    EXPECT_EQ(reads[0].at, 25 * frame);
    EXPECT_EQ(guest.machine.retraces_shown(), 25u) << "every retrace went on while it waited";
}

TEST(PeekKey, LeavesTheKeyForTheNextRead) {
    GuestMachine guest;
    guest.machine.keyboard().press({0x1E, 'a'});
    std::uint16_t peeked = 0, peeked_again = 0, read = 0, after = 0xFFFF;
    bool first = false, second = false, last = true, waiting_after = true;
    guest.run([&] {
        first = peek_key(&peeked);
        second = peek_key(&peeked_again);
        read = read_key();
        last = peek_key(&after);
        waiting_after = key_waiting();
    });
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    EXPECT_EQ(peeked, key_a);
    EXPECT_EQ(peeked_again, key_a);
    EXPECT_EQ(read, key_a);
    EXPECT_FALSE(last);
    EXPECT_EQ(after, 0xFFFF) << "nothing is stored when no key waits";
    EXPECT_FALSE(waiting_after) << "the key read is no longer waiting";
}

// Left goes down at 1.5 s and up at 2.25 s. A program spinning on key_down
// sees each change at its very moment, and port 60h shows the make code
// (4Bh) and then the break code (CBh).
TEST(KeyDown, IsTrueFromTheMakeCodeToTheBreakCodeOnly) {
    GuestMachine guest;
    const Time down = units_per_second * 3 / 2, up = units_per_second * 9 / 4;
    guest.machine.keyboard().schedule(down, {pc::scan_left, 0});
    guest.machine.keyboard().schedule_release(up, pc::scan_left);
    bool before = true, other_while_held = true, after = true;
    Time went_down = 0, went_up = 0;
    std::uint8_t port_before = 0xFF, port_held = 0, port_after = 0;
    std::uint16_t typed = 0;
    guest.run([&] {
        before = key_down(pc::scan_left);
        port_before = pc::in_port(pc::port_keyboard_data);
        while (!key_down(pc::scan_left)) {
        }
        went_down = now();
        other_while_held = key_down(pc::scan_right);
        port_held = pc::in_port(pc::port_keyboard_data);
        while (key_down(pc::scan_left)) {
        }
        went_up = now();
        after = key_down(pc::scan_left);
        port_after = pc::in_port(pc::port_keyboard_data);
        typed = read_key();
    });
    EXPECT_FALSE(before);
    EXPECT_EQ(port_before, 0) << "no key yet";
    EXPECT_EQ(went_down, down);
    EXPECT_FALSE(other_while_held);
    EXPECT_EQ(port_held, 0x4B);
    EXPECT_EQ(went_up, up);
    EXPECT_FALSE(after);
    EXPECT_EQ(port_after, 0xCB);
    EXPECT_EQ(typed, key_left) << "the press typed its keystroke too, and the release none";
}

// A game looks at many keys once a frame; asking about one key after another
// is not a spin and costs no time, so the frames keep their pace.
TEST(KeyDown, AskingAboutManyKeysEachFrameCostsNoTime) {
    GuestMachine guest;
    std::vector<Time> frame_ends;
    guest.run([&] {
        for (int f = 0; f < 10; ++f) {
            for (std::uint8_t scan = 1; scan < 0x80; ++scan) (void)key_down(scan);
            wait_retrace();
            frame_ends.push_back(now());
        }
    });
    ASSERT_EQ(frame_ends.size(), 10u);
    for (std::size_t f = 0; f < 10; ++f) EXPECT_EQ(frame_ends[f], static_cast<Time>(f + 1) * frame) << f;
}

}  // namespace
