/*
 * Turns short argument lists into options and compares single fields of the result, then searches
 * the help text for words and line widths it has to keep. Each parse replaces all of `r`, so a
 * check sees nothing of the command line before it. Where arguments are given, the error is
 * asserted empty first, so a refused option shows its message instead of a puzzling wrong field.
 */
#include <gtest/gtest.h>

#include "host/app/options.h"

namespace {

using host::parse_options;

TEST(WindowOptions, ScaleFullScreenPacingLogAndTheBareClock) {
    auto r = parse_options({});
    EXPECT_FALSE(r.options.window);
    EXPECT_EQ(r.options.window_scale, 0) << "0: the window picks the size that fits the desktop";
    EXPECT_FALSE(r.options.fullscreen);
    EXPECT_FALSE(r.options.no_display);

    // A value may be the next word (--scale 3) or follow an equals sign (--pacing-log=p.csv); one
    // command line holds both forms.
    r = parse_options({"--window", "--scale", "3", "--fullscreen", "--pacing-log=p.csv"});
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.window);
    EXPECT_EQ(r.options.window_scale, 3);
    EXPECT_TRUE(r.options.fullscreen);
    EXPECT_EQ(r.options.pacing_log, std::filesystem::path("p.csv"));

    r = parse_options({"--no-display"});
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.no_display);
}

TEST(WindowOptions, ScalingAndExitAtEnd) {
    auto r = parse_options({});
    EXPECT_EQ(r.options.window_scaling, host::WindowScaling::sharp);
    EXPECT_FALSE(r.options.exit_at_end);
    const struct {
        const char* value;
        host::WindowScaling scaling;
    } ways[] = {{"sharp", host::WindowScaling::sharp}, {"nearest", host::WindowScaling::nearest},
                {"square", host::WindowScaling::square}};
    for (const auto& way : ways) {
        r = parse_options({"--scaling", way.value, "--exit-at-end"});
        ASSERT_EQ(r.error, "") << way.value;
        EXPECT_EQ(r.options.window_scaling, way.scaling) << way.value;
        EXPECT_TRUE(r.options.exit_at_end);
    }
}

TEST(WindowOptions, HelpListsTheKeysTheFilesTheEnvironmentAndTheExitStatuses) {
    const std::string help = host::usage_text("drowsmere");
    // The statuses 2, 3 and 4 are searched with spaces around them, or the 2 of F12 would do.
    for (const char* needed : {"--scaling", "sharp", "nearest", "square", "--exit-at-end", "Pause", "F9", "F10", "F11",
                               "Alt+Enter", "F12", "DISPLAY", "WAYLAND_DISPLAY",
                               "SDL_RENDER_DRIVER", "  2 ", "  3 ", "  4 ", "128+N", "130"})
        EXPECT_NE(help.find(needed), std::string::npos) << needed;
    // end - start leaves out the newline: 80 characters pass, 81 fail.
    for (std::size_t start = 0, end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 80u) << "a line wider than a terminal: " << help.substr(start, end - start);
}

}  // namespace
