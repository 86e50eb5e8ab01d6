#include <gtest/gtest.h>

#include "toolkit/random.h"

using namespace drowsmere;

namespace {

TEST(Random, FirstDrawsFromTheUnseededState) {
    // Every test starts from the program as loaded, where the state is 1.
    // state 1 -> 1 * 214013 + 2531011 = 2745024 = 0x0029E2C0: bits 16-30 are 0x29 = 41.
    EXPECT_EQ(next_random(), 41);
    // Then 0xC823F683: bit 31 is dropped, so 0x4823 = 18467.
    EXPECT_EQ(next_random(), 18467);
    EXPECT_EQ(next_random(), 6334);
    random_state = 0xFFFFFFFFu;  // wraps modulo 2^32 and never yields bit 31
    for (int i = 0; i < 1000; ++i) EXPECT_LT(next_random(), 32768);
}

}  // namespace
