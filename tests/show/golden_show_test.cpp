// The whole show pinned by data under tests/data/ (see support/golden.h):
// every change of picture with the retrace that first shows it, and the
// credits' text page as every front end draws it. The timeline's own rules
// are checked stage by stage in whole_show_test.cpp; these catch any change
// at all, a frame early or late, a colour off by one.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

#include "monitor/frame_image.h"
#include "pc/machine.h"
#include "pc/text_cursor.h"
#include "show/show.h"
#include "support/golden.h"
#include "support/guest_run.h"

namespace {

using testing_support::GuestMachine;

// FNV-1a, 64 bits: simple to write down and sensitive to every byte.
class Checksum {
public:
    void add(std::uint8_t byte) {
        value_ ^= byte;
        value_ *= 0x100000001B3u;
    }
    std::uint64_t value() const { return value_; }

private:
    std::uint64_t value_ = 0xCBF29CE484222325u;
};

// One line per change of what the monitor shows: the retrace it first shows
// on, the mode, and a checksum of the mode, the picture's bytes, the colours
// and (in text mode) the cursor and its blink.
class PictureChanges final : public pc::Display {
public:
    void scan_out(const pc::ScanOut& frame) override {
        Checksum sum;
        sum.add(frame.mode);
        for (std::uint8_t b : frame.memory) sum.add(b);
        for (const pc::Rgb6& c : *frame.palette) {
            sum.add(c.red);
            sum.add(c.green);
            sum.add(c.blue);
        }
        if (frame.mode != 0x13) {
            sum.add(static_cast<std::uint8_t>(frame.cursor_column));
            sum.add(static_cast<std::uint8_t>(frame.cursor_row));
            sum.add(pc::cursor_lit(frame.retrace) ? 1 : 0);
        }
        if (sum.value() == last_) return;
        last_ = sum.value();
        char line[64];
        std::snprintf(line, sizeof line, "%llu,%02Xh,%016llx\n", static_cast<unsigned long long>(frame.retrace),
                      frame.mode, static_cast<unsigned long long>(sum.value()));
        table += line;
    }
    std::string table = "retrace,mode,checksum\n";

private:
    std::optional<std::uint64_t> last_;
};

// The last text-mode picture, as the front ends' shared renderer draws it.
class LastTextPage final : public pc::Display {
public:
    void scan_out(const pc::ScanOut& frame) override {
        if (frame.mode == 0x13) return;
        const host::IndexedImage image = host::frame_image(frame);
        testing_support::RgbPicture rgb{image.width, image.height, {}};
        for (std::uint8_t index : image.pixels) {
            const host::Rgb8 c = image.palette[index];
            rgb.pixels.push_back({c.red, c.green, c.blue});
        }
        picture = std::move(rgb);
    }
    std::optional<testing_support::RgbPicture> picture;
};

pc::MachineConfig with_our_picture() {
    pc::MachineConfig config;
    config.current_directory = DROWSMERE_ASSETS_DIR;
    return config;
}

TEST(GoldenShow, EveryChangeOfPictureComesAtItsRetrace) {
    GuestMachine guest(with_our_picture());
    PictureChanges changes;
    guest.machine.attach(changes);
    const auto result = guest.run([] { show::main(); }, testing_support::exits_with(1));
    EXPECT_EQ(result.output.rfind("Drowsmere v0.1\n", 0), 0u) << "the whole show, to its credits";
    testing_support::expect_golden_text("show_pictures.csv", changes.table);
}

TEST(GoldenShow, TheCreditsPageAsTheFrontEndsDrawIt) {
    GuestMachine guest(with_our_picture());
    guest.machine.keyboard().schedule(0, {0x39, ' '});  // straight to the credits
    LastTextPage page;
    guest.machine.attach(page);
    (void)guest.run([] { show::main(); }, testing_support::exits_with(1));
    ASSERT_TRUE(page.picture) << "the credits never reached the monitor";
    testing_support::expect_golden_picture("credits.png", *page.picture);
}

}  // namespace
