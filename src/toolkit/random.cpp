#include "toolkit/random.h"

namespace drowsmere {

std::uint32_t random_state = 1;

std::uint16_t next_random() {
    random_state = random_state * 214013u + 2531011u;
    return static_cast<std::uint16_t>((random_state >> 16) & 0x7FFF);
}

}  // namespace drowsmere
