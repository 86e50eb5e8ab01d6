// What keeps the tests apart from each other and from the user's desktop:
// a fresh guest for each test, and programs run without the caller's display.
#include <gtest/gtest.h>

#include <cstdlib>

#include "effects/scratch_buffer.h"
#include "effects/sine_table.h"
#include "pc/machine.h"
#include "support/command_run.h"
#include "support/fresh_guest.h"
#include "support/guest_run.h"
#include "toolkit/frame_buffer.h"
#include "toolkit/random.h"
#include "toolkit/sprite.h"
#include "toolkit/transitions.h"

namespace {

TEST(FreshGuest, PutsBackWhatTheProgramStartsWith) {
    std::uint8_t block[16] = {};
    drowsmere::double_buffer = {block, 3, 7};
    effects::scratch_buffer = {block, 5, 9};
    drowsmere::random_state = 12345;
    drowsmere::sprite_width = 4;
    drowsmere::sprite_height = 5;
    drowsmere::transition_pacing = {10, 20};
    effects::build_sine_table();
    pc::request_stop(7);

    testing_support::fresh_guest_state();

    // The values the toolkit and the show give their globals: no blocks yet,
    // 200-line buffers, the unseeded generator, 16x16 sprites, no pacing,
    // a sine table still to be built.
    for (const drowsmere::FrameBuffer& buffer : {drowsmere::double_buffer, effects::scratch_buffer}) {
        EXPECT_EQ(buffer.block, nullptr);
        EXPECT_EQ(buffer.lines, 200);
        EXPECT_EQ(buffer.words, 32'000);
    }
    EXPECT_EQ(drowsmere::random_state, 1u);
    EXPECT_EQ(drowsmere::sprite_width, 16);
    EXPECT_EQ(drowsmere::sprite_height, 16);
    EXPECT_EQ(drowsmere::transition_pacing.points_per_retrace, 0u);
    EXPECT_EQ(drowsmere::transition_pacing.frames_per_retrace, 0u);
    for (const std::int16_t sine : effects::sine_table) ASSERT_EQ(sine, 0);
    pc::Machine machine;
    EXPECT_NO_THROW(machine.check_stop()) << "the stop request is gone";
}

// Puts a variable in the test's own environment for its lifetime.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const char* value) : name_(name) { ::setenv(name, value, 1); }
    ~EnvironmentVariable() { ::unsetenv(name_); }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    const char* name_;
};

TEST(CommandRunner, NeverPassesTheCallersDesktopOn) {
    const auto env = testing_support::installed_program("env");
    if (!env) GTEST_SKIP() << "no env program";
    const EnvironmentVariable display("DISPLAY", ":4242");
    const EnvironmentVariable wayland("WAYLAND_DISPLAY", "wayland-42");
    const EnvironmentVariable other("DROWSMERE_TEST_MARK", "kept");
    testing_support::TempDir dir;

    const auto plain = testing_support::run_command(env->string(), dir.path(), {});
    ASSERT_EQ(plain.status, 0);
    const std::string lines = "\n" + plain.out;
    EXPECT_EQ(lines.find("DISPLAY="), std::string::npos) << plain.out;
    EXPECT_NE(lines.find("\nDROWSMERE_TEST_MARK=kept\n"), std::string::npos) << "the rest is passed on";

    testing_support::CommandOptions options;
    options.environment = {"DISPLAY=:77"};
    const auto given = testing_support::run_command(env->string(), dir.path(), {}, options);
    EXPECT_NE(("\n" + given.out).find("\nDISPLAY=:77\n"), std::string::npos) << given.out;
    EXPECT_EQ(given.out.find("WAYLAND_DISPLAY="), std::string::npos) << given.out;
    EXPECT_EQ(given.out.find(":4242"), std::string::npos) << "only the display the test gives";
}

}  // namespace
