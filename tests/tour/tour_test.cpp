// The toolkit tour as a program on the virtual PC: how it ends, how long it
// plays, and that a watcher sees its transitions happen rather than jump.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "pc/timeline.h"
#include "support/fresh_guest.h"
#include "support/guest_run.h"
#include "toolkit/frame_buffer.h"
#include "toolkit/random.h"
#include "toolkit/transitions.h"
#include "tour/tour.h"

using namespace drowsmere;

namespace {

using testing_support::GuestMachine;
using testing_support::TempDir;

// What each scan-out showed, in brief: the whole tour's frames would not fit.
struct Glance {
    std::uint64_t retrace;
    std::uint8_t mode;
    int black_pixels;  // pixels that are index 0 (mode 13h)
    bool palette_dark;  // entries 1-254 all black
};

class GlanceDisplay final : public pc::Display {
public:
    void scan_out(const pc::ScanOut& frame) override {
        Glance g{frame.retrace, frame.mode, 0, true};
        if (frame.mode == 0x13) g.black_pixels = static_cast<int>(std::count(frame.memory.begin(), frame.memory.end(), 0));
        for (int i = 1; i <= 254; ++i) g.palette_dark = g.palette_dark && (*frame.palette)[i] == pc::Rgb6{};
        glances.push_back(g);
    }
    std::vector<Glance> glances;
};

pc::MachineConfig in_folder(const std::filesystem::path& folder, std::uint32_t memory = 600 * 1024) {
    pc::MachineConfig config;
    config.current_directory = folder;
    config.conventional_memory = memory;
    return config;
}

// Stretches of frames in mode 13h over which the screen goes from mostly
// picture to nearly all black, and how many retraces each took.
std::vector<std::uint64_t> clearing_times(const std::vector<Glance>& glances) {
    constexpr int mostly_picture = 64'000 / 5;   // under a fifth black
    constexpr int nearly_black = 64'000 * 9 / 10;
    std::vector<std::uint64_t> out;
    std::uint64_t started = 0;
    bool clearing = false;
    for (const Glance& g : glances) {
        if (g.mode != 0x13) continue;
        if (g.black_pixels < mostly_picture) {
            started = g.retrace;
            clearing = true;
        } else if (clearing && g.black_pixels > nearly_black) {
            out.push_back(g.retrace - started);
            clearing = false;
        }
    }
    return out;
}

TEST(ToolkitTour, PlaysItsScenesAndEndsInTextMode) {
    GuestMachine guest(in_folder(DROWSMERE_ASSETS_DIR));
    GlanceDisplay display;
    guest.machine.attach(display);
    const auto result = guest.run([] { tour::main(); }, testing_support::exits_with(0));

    EXPECT_EQ(result.output, "That was the Drowsmere toolkit tour.\n");
    EXPECT_EQ(result.mode_after, 0x03);
    EXPECT_EQ(guest.machine.memory().in_use(), 0u) << "every block is given back";
    const double seconds = pc::timeline::to_seconds(result.time_after);
    EXPECT_GE(seconds, 30.0);
    EXPECT_LE(seconds, 60.0);

    ASSERT_FALSE(display.glances.empty());
    EXPECT_EQ(display.glances.back().mode, 0x03) << "the closing line is on show before the end";

    // The fade: a dark palette for a while, then the colours come back.
    const auto dark = std::find_if(display.glances.begin(), display.glances.end(),
                                   [](const Glance& g) { return g.mode == 0x13 && g.palette_dark; });
    ASSERT_NE(dark, display.glances.end()) << "the palette never faded out";
    EXPECT_TRUE(std::any_of(dark, display.glances.end(),
                            [](const Glance& g) { return g.mode == 0x13 && !g.palette_dark; }));

    // The random dissolve, the diagonal dissolve and the melt each clear a
    // full picture; paced, each goes from a fifth to nine tenths black over
    // more than a second (unpaced, within one frame).
    const auto clearings = clearing_times(display.glances);
    ASSERT_EQ(clearings.size(), 3u);
    for (std::uint64_t retraces : clearings) EXPECT_GT(retraces, 70u) << "a clearing over in " << retraces << " retraces";
}

TEST(ToolkitTour, AMissingSpriteSheetIsReportedInTextMode) {
    TempDir empty;
    GuestMachine guest(in_folder(empty.path()));
    const auto result = guest.run([] { tour::main(); }, testing_support::exits_with(1));
    EXPECT_EQ(result.output, "sprites.pcx not found\n");
    EXPECT_EQ(result.mode_after, 0x03);
}

TEST(ToolkitTour, MemoryShortfallsEndLikeTheShows) {
    struct Case {
        std::uint32_t memory;
        int status;
        const char* output;
    };
    // The double buffer takes 64,320 bytes; the sheet then needs 64,001 and
    // reading it another 64,001.
    const Case cases[] = {
        {64'319, 1, "\nNot enough memory to create double buffer."},
        {64'320 + 64'000, 2, ""},
        {64'320 + 64'001 + 64'000, 2, ""},
    };
    for (const Case& c : cases) {
        testing_support::fresh_guest_state();
        GuestMachine guest(in_folder(DROWSMERE_ASSETS_DIR, c.memory));
        SCOPED_TRACE(std::to_string(c.memory) + " bytes");
        const auto result = guest.run([] { tour::main(); }, testing_support::exits_with(c.status));
        EXPECT_EQ(result.output, c.output) << c.memory << " bytes";
    }
}

}  // namespace
