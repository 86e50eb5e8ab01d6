/*
 * Produces pseudo-random draws from one shared state that moves one step per draw. Long requests
 * go through eight interleaved chains, short ones through next_random. Both leave the same state
 * behind, so single and bulk calls can be mixed without changing the sequence.
 */
#include "toolkit/random.h"

#include "pc/guest_globals.h"

namespace drowsmere {

std::uint32_t random_state = 1;

namespace {
// Each run starts from the seed the program is loaded with.
const pc::LoadTimeValue random_state_at_load{random_state};

constexpr std::uint32_t multiplier = 214013u;
constexpr std::uint32_t increment = 2531011u;
constexpr std::size_t lanes = 8;

std::uint16_t draw_of(std::uint32_t state) { return static_cast<std::uint16_t>((state >> 16) & 0x7FFF); }

// state -> state * a + c applied `lanes` times is state * a^8 + c (a^7 + ... + 1).
struct Step {
    std::uint32_t multiplier, increment;
};
constexpr Step lanes_step = [] {
    Step step{1, 0};
    // From the identity {1, 0} the first pass gives {214013, 2531011}, one ordinary step; overflow
    // wraps mod 2^32 as in next_random.
    for (std::size_t i = 0; i < lanes; ++i) step = {step.multiplier * multiplier, step.increment * multiplier + increment};
    return step;
}();

}  // namespace

std::uint16_t next_random() {
    random_state = random_state * multiplier + increment;
    return draw_of(random_state);
}

void next_randoms(std::span<std::uint16_t> draws) {
    if (draws.size() < 2 * lanes) {
        for (std::uint16_t& draw : draws) draw = next_random();
        return;
    }
    std::uint32_t states[lanes];
    for (std::size_t i = 0; i < lanes; ++i) {
        random_state = random_state * multiplier + increment;
        states[i] = random_state;
        draws[i] = draw_of(random_state);
    }
    std::size_t i = lanes;
    for (; i + lanes <= draws.size(); i += lanes)
        for (std::size_t lane = 0; lane < lanes; ++lane) {
            states[lane] = states[lane] * lanes_step.multiplier + lanes_step.increment;
            draws[i + lane] = draw_of(states[lane]);
        }
    // The last lane holds the newest state, from which the tail goes on: 20 draws are 8 seeding
    // the lanes, 8 from one pass and 4 single ones.
    random_state = states[lanes - 1];
    for (; i < draws.size(); ++i) draws[i] = next_random();
}

}  // namespace drowsmere
