#include "effects/sine_table.h"

#include <cmath>

#include "pc/guest_globals.h"

namespace effects {

std::array<std::int16_t, sine_table_size> sine_table{};

namespace {
// Empty until the program builds it, as when it is loaded.
const pc::LoadTimeValue sine_table_at_load{sine_table};
}  // namespace

void build_sine_table() {
    // The short pi and the truncation are part of the look: they make the
    // table lopsided (30 degrees gives 63, 150 gives 64) and keep it within
    // -127..127.
    constexpr double short_pi = 3.14159;
    for (std::size_t i = 0; i < sine_table_size; ++i)
        sine_table[i] = static_cast<std::int16_t>(128.0 * std::sin(static_cast<double>(i) * short_pi / 180.0));
}

}  // namespace effects
