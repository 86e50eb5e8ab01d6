#include "toolkit/random.h"

#include "pc/guest_globals.h"

namespace drowsmere {

std::uint32_t random_state = 1;

namespace {
// Each run starts from the seed the program is loaded with.
const pc::LoadTimeValue random_state_at_load{random_state};
}  // namespace

std::uint16_t next_random() {
    random_state = random_state * 214013u + 2531011u;
    return static_cast<std::uint16_t>((random_state >> 16) & 0x7FFF);
}

}  // namespace drowsmere
