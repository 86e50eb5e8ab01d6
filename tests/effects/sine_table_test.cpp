#include <gtest/gtest.h>

#include <algorithm>

#include "effects/sine_table.h"

using namespace effects;

namespace {

TEST(SineTable, TellingEntries) {
    build_sine_table();
    struct Entry {
        std::size_t i;
        std::int16_t value;
    };
    // 128 sin(i x 3.14159 / 180), truncated toward zero. The short pi makes the
    // angle a little small: 2.65e-6 x i / 180 radians too little.
    const Entry entries[] = {
        {0, 0},
        {1, 2},      // 2.2339
        {30, 63},    // 63.99995: a hair under 64
        {90, 127},   // 127.9999999999, never 128
        {150, 64},   // 64.0002: past the peak, the small angle errs upward
        {180, 0},    // 128 sin(pi - 2.65e-6) = +0.0003
        {210, -63},  // -63.9997 truncates toward zero
        {270, -127},
        {330, -64},  // -64.0005
        {360, 0},    // -0.0007 truncates to 0
        {390, 63},   // the cycle again, the error growing with i
        {510, 64},
        {570, -63},
        {669, -99},  // the highest index the wobble reads: 309 degrees, -99.48
        {680, -82},  // -82.28, not -83: truncation, not floor
    };
    for (const Entry& e : entries) EXPECT_EQ(sine_table[e.i], e.value) << "entry " << e.i;
}

TEST(SineTable, StaysWithinPlusMinus127AndBuildsTheSameTwice) {
    build_sine_table();
    const auto first = sine_table;
    EXPECT_EQ(*std::max_element(first.begin(), first.end()), 127);
    EXPECT_EQ(*std::min_element(first.begin(), first.end()), -127);
    build_sine_table();
    EXPECT_EQ(sine_table, first);
}

}  // namespace
