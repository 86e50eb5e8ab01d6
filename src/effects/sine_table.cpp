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
    // -127..127. The values depend on nothing else, so the 681 sines are
    // taken once per process; a program run again (a replay, a seek) fills
    // its table from them.
    static const std::array<std::int16_t, sine_table_size> values = [] {
        constexpr double short_pi = 3.14159;
        std::array<std::int16_t, sine_table_size> table{};
        for (std::size_t i = 0; i < sine_table_size; ++i)
            table[i] = static_cast<std::int16_t>(128.0 * std::sin(static_cast<double>(i) * short_pi / 180.0));
        return table;
    }();
    sine_table = values;
}

}  // namespace effects
