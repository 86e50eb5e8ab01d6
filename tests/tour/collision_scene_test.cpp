// The tour's scene of two sprites meeting, as a watcher sees it: the box
// under the status line tells the result of sprite_collide in every frame,
// in white while the two are apart and in red once they bump.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/guest_run.h"
#include "tour/stage.h"
#include "tour/tour.h"

using namespace drowsmere;

namespace {

using testing_support::GuestMachine;

// The box: five characters of 8x8 at (136, 172).
constexpr int box_left = 136, box_top = 172, box_width = 5 * 8, box_height = 8;

struct BoxInk {
    std::uint64_t retrace;
    int white = 0, red = 0, other = 0;  // pixels of each besides the black between the letters
};

// The scene's backdrop: dark blue with a light grey dot every 20 pixels from
// row 30, which no other scene draws.
bool is_collision_scene(std::span<const std::uint8_t> pixels) {
    const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * 320 + x)]; };
    return at(0, 30) == tour::light_gray && at(20, 30) == tour::light_gray && at(0, 190) == tour::light_gray &&
           at(300, 190) == tour::light_gray && at(10, 40) == tour::dark_blue && at(310, 195) == tour::dark_blue;
}

class BoxWatcher final : public pc::Display {
public:
    void scan_out(const pc::ScanOut& frame) override {
        if (frame.mode != 0x13 || !is_collision_scene(frame.memory)) return;
        BoxInk ink{frame.retrace};
        for (int y = box_top; y < box_top + box_height; ++y)
            for (int x = box_left; x < box_left + box_width; ++x) {
                const std::uint8_t pixel = frame.memory[static_cast<std::size_t>(y * 320 + x)];
                if (pixel == tour::white)
                    ++ink.white;
                else if (pixel == tour::red)
                    ++ink.red;
                else if (pixel != tour::black)
                    ++ink.other;
            }
        frames.push_back(ink);
    }
    std::vector<BoxInk> frames;
};

TEST(ToolkitTourCollisionScene, TheBoxUnderTheStatusSaysApartUntilTheBumpAndIsNeverEmpty) {
    pc::MachineConfig config;
    config.current_directory = DROWSMERE_ASSETS_DIR;
    GuestMachine guest(config);
    BoxWatcher watcher;
    guest.machine.attach(watcher);
    guest.run([] { tour::main(); }, testing_support::exits_with(0));

    ASSERT_FALSE(watcher.frames.empty()) << "the collision scene was never on screen";
    const auto bump = std::find_if(watcher.frames.begin(), watcher.frames.end(), [](const BoxInk& f) { return f.red > 0; });
    ASSERT_NE(bump, watcher.frames.end()) << "the sprites never bumped";
    // The ship starts 110 pixels from the bomb, a pixel a frame: many frames apart first.
    EXPECT_GE(bump - watcher.frames.begin(), 90);

    for (const BoxInk& f : watcher.frames) {
        SCOPED_TRACE("retrace " + std::to_string(f.retrace));
        EXPECT_GT(f.white + f.red, 0) << "the box is empty black";
        EXPECT_TRUE(f.white == 0 || f.red == 0) << "the box says both apart and bump";
        EXPECT_EQ(f.other, 0);
    }
    for (auto f = watcher.frames.begin(); f != bump; ++f) EXPECT_GT(f->white, 0) << "retrace " << f->retrace;
}

}  // namespace
