/*
 * Programs DAC entries through the VGA ports: the index goes out first, then red, green and blue,
 * because the card assigns the data writes in that order.
 */
#include "show/colour.h"

#include "pc/hardware_numbers.h"
#include "pc/platform.h"

namespace show {

void set_colour(std::uint8_t index, int red, int green, int blue) {
    pc::out_port(pc::port_dac_write_index, index);
    pc::out_port(pc::port_dac_data, static_cast<std::uint8_t>(red));
    pc::out_port(pc::port_dac_data, static_cast<std::uint8_t>(green));
    pc::out_port(pc::port_dac_data, static_cast<std::uint8_t>(blue));
}

void gray_ramp() {
    for (int i = 0; i < 64; ++i) set_colour(static_cast<std::uint8_t>(i), i, i, i);
}

}  // namespace show
