#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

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

TEST(Random, ABatchOfDrawsIsTheSequenceOneDrawAtATime) {
    // The recurrence written out here, one step per draw, against batches
    // short of, at and past whole rounds of the side-by-side chains.
    for (const std::uint32_t seed : {1u, 0xFFFFFFFFu, 0x12345678u}) {
        for (const std::size_t count : {0u, 1u, 7u, 8u, 15u, 16u, 17u, 24u, 31u, 320u, 1001u}) {
            std::uint32_t state = seed;
            std::vector<std::uint16_t> expected(count);
            for (std::uint16_t& draw : expected) {
                state = state * 214013u + 2531011u;
                draw = static_cast<std::uint16_t>((state >> 16) & 0x7FFF);
            }
            random_state = seed;
            std::vector<std::uint16_t> drawn(count, 0xFFFF);
            next_randoms(drawn);
            EXPECT_EQ(drawn, expected) << count << " draws from " << seed;
            EXPECT_EQ(random_state, state) << "the state after " << count << " draws from " << seed;
        }
    }
}

}  // namespace
