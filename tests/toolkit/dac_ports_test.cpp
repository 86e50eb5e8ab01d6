// The DAC as the program drives it through ports 3C6h-3C9h.
#include <gtest/gtest.h>

#include <initializer_list>
#include "pc/platform.h"
#include "support/guest_run.h"
#include "toolkit/hardware.h"

using namespace drowsmere;

namespace {

using testing_support::GuestMachine;

// Seven bytes fill two entries and begin a third. The last one is seen in entry 12's red at once,
// without waiting for a green and a blue.
TEST(DacPorts, WriteIndexAdvancesAfterThreeComponents) {
    GuestMachine guest;
    guest.run([] {
        pc::out_port(0x3C8, 10);
        for (std::uint8_t v : std::initializer_list<std::uint8_t>{1, 2, 3, 4, 5, 6, 7}) pc::out_port(0x3C9, v);
    });
    // The entries are read straight from the machine's DAC, so the result does not depend on the
    // read ports.
    const auto& dac = guest.machine.video().dac().entries();
    EXPECT_EQ(dac[10], (pc::Rgb6{1, 2, 3}));
    EXPECT_EQ(dac[11], (pc::Rgb6{4, 5, 6}));
    EXPECT_EQ(dac[12].red, 7);
}

TEST(DacPorts, WriteIndexWrapsFrom255ToZero) {
    GuestMachine guest;
    guest.run([] {
        pc::out_port(0x3C8, 255);
        for (std::uint8_t v : std::initializer_list<std::uint8_t>{9, 9, 9, 8, 8, 8}) pc::out_port(0x3C9, v);
    });
    const auto& dac = guest.machine.video().dac().entries();
    EXPECT_EQ(dac[255], (pc::Rgb6{9, 9, 9}));
    EXPECT_EQ(dac[0], (pc::Rgb6{8, 8, 8}));
}

TEST(DacPorts, ComponentsKeepSixBits) {
    GuestMachine guest;
    guest.run([] {
        // 0x40 tells masking from clamping: its low six bits are 0, whereas a clamp would give 63.
        // 0xFF becomes 63 and 0x3F stays as it is.
        const DacColour colour{0xFF, 0x40, 0x3F};
        set_dac_entry(3, &colour);
    });
    EXPECT_EQ(guest.machine.video().dac().entries()[3], (pc::Rgb6{63, 0, 63}));
}

TEST(DacPorts, ReadIndexIsSeparateAndAdvancesAfterThree) {
    GuestMachine guest;
    std::vector<int> read;
    guest.run([&] {
        pc::out_port(0x3C8, 20);
        for (std::uint8_t v : std::initializer_list<std::uint8_t>{10, 11, 12, 13, 14, 15}) pc::out_port(0x3C9, v);
        pc::out_port(0x3C7, 20);
        pc::out_port(0x3C8, 40);  // moving the write index does not disturb reading
        // Six reads cross from entry 20 into entry 21, which shows that the read index advances by
        // itself.
        for (int i = 0; i < 6; ++i) read.push_back(pc::in_port(0x3C9));
    });
    EXPECT_EQ(read, (std::vector<int>{10, 11, 12, 13, 14, 15}));
}

TEST(DacPorts, GetAndSetEntryRoundTripAndResetTheMask) {
    GuestMachine guest;
    DacColour back{};
    guest.run([&] {
        // The mask is left at 0x0F on purpose. Nothing else here writes port 3C6h, so the final
        // 0xFF has to come from the entry calls.
        pc::out_port(0x3C6, 0x0F);
        const DacColour colour{12, 34, 56};
        set_dac_entry(200, &colour);
        get_dac_entry(200, &back);
    });
    EXPECT_EQ(back.red, 12);
    EXPECT_EQ(back.green, 34);
    EXPECT_EQ(back.blue, 56);
    EXPECT_EQ(guest.machine.video().dac().mask(), 0xFF);
}

TEST(DacPorts, PixelMaskAppliesAtScanOut) {
    GuestMachine guest;
    testing_support::RecordingDisplay display;
    guest.machine.attach(display);
    guest.run([] {
        set_video_mode(0x13);
        const DacColour red{63, 0, 0};
        set_dac_entry(0x05, &red);
        pc::out_port(0x3C6, 0x0F);  // pixel 0x35 now shows entry 0x05
        // The display receives frames at retrace, so the colour and the mask are both set before
        // this wait and the last recorded frame shows them.
        wait_retrace();
    });
    ASSERT_FALSE(display.frames.empty());
    const auto& palette = display.frames.back().palette;
    EXPECT_EQ(palette[0x35], (pc::Rgb6{63, 0, 0}));
    // 0xF5 & 0x0F is 5 too: every pixel value with the same low four bits shows the same entry.
    EXPECT_EQ(palette[0xF5], (pc::Rgb6{63, 0, 0}));
    EXPECT_EQ(palette[0x05], (pc::Rgb6{63, 0, 0}));
    // The DAC itself is unchanged by the mask.
    EXPECT_NE(guest.machine.video().dac().entries()[0x35], (pc::Rgb6{63, 0, 0}));
}

}  // namespace
