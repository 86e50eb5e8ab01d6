/*
 * Feeds short argument lists to parse_options and checks the defaults, the display options and the
 * empty error text of a good list.
 */
#include <gtest/gtest.h>

#include "host/options.h"

namespace {

using host::parse_options;

TEST(WindowOptions, ScaleFullScreenPacingLogAndTheBareClock) {
    auto r = parse_options({});
    EXPECT_FALSE(r.options.window);
    EXPECT_EQ(r.options.window_scale, 2);
    EXPECT_FALSE(r.options.fullscreen);
    EXPECT_FALSE(r.options.no_display);

    // The scale is a separate argument, while the log path is joined by an equals sign.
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

}  // namespace
