/*
 * Feeds argument lists to parse_options and checks the error and options it returns, covering
 * values given after a space or '=', the defaults, and how repeated key options build up one list.
 */
#include <gtest/gtest.h>

#include "host/app/options.h"

namespace {

using host::parse_options;

TEST(Options, GoodCommandLines) {
    auto r = parse_options({"--frames", "out", "--key-at", "2.5", "--memory=188", "--tick-start", "65535"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.frames_dir, std::filesystem::path("out"));
    EXPECT_EQ(r.options.scheduled_keys, std::vector<host::ScheduledKey>{{.seconds = 2.5}});
    EXPECT_EQ(r.options.memory_kib, 188u);
    EXPECT_EQ(r.options.tick_start, 65535);

    r = parse_options({});
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.options.memory_kib, 600u);
    EXPECT_FALSE(r.options.frames_dir);

    // A repeated option adds to the list instead of replacing the earlier entry, and 0 is a valid
    // time.
    r = parse_options({"--key-at=0", "--key-at", "1"});
    EXPECT_EQ(r.options.scheduled_keys, (std::vector<host::ScheduledKey>{{.seconds = 0.0}, {.seconds = 1.0}}));
    // Presses and releases keep the command line's order, whatever their times.
    r = parse_options({"--key-up-at", "3:left", "--key-at=1:left", "--key-at", "2:esc", "--key-up-at=0.5"});
    // The last field marks a release. With no key named it is space, so --key-up-at=0.5 gives
    // {0.5, space, true}, last in the list though earliest in time.
    EXPECT_EQ(r.options.scheduled_keys,
              (std::vector<host::ScheduledKey>{{3.0, pc::Key::left, true},
                                               {1.0, pc::Key::left, false},
                                               {2.0, pc::Key::escape, false},
                                               {0.5, pc::Key::space, true}}));
    EXPECT_TRUE(parse_options({"--help"}).options.show_help);
    EXPECT_TRUE(parse_options({"--version"}).options.show_version);
}

}  // namespace
