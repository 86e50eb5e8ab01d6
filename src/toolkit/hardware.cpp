#include "toolkit/hardware.h"

#include <cstdlib>

#include "pc/hardware_numbers.h"
#include "pc/platform.h"

namespace drowsmere {

std::uint8_t* const screen = pc::video_memory();

void set_video_mode(std::uint8_t mode) { pc::bios_set_video_mode(mode); }

void set_dac_entry(std::uint8_t index, const DacColour* colour) {
    pc::out_port(pc::port_dac_pixel_mask, 0xFF);
    pc::out_port(pc::port_dac_write_index, index);
    pc::out_port(pc::port_dac_data, colour->red);
    pc::out_port(pc::port_dac_data, colour->green);
    pc::out_port(pc::port_dac_data, colour->blue);
}

void get_dac_entry(std::uint8_t index, DacColour* colour) {
    pc::out_port(pc::port_dac_pixel_mask, 0xFF);
    pc::out_port(pc::port_dac_read_index, index);
    colour->red = pc::in_port(pc::port_dac_data);
    colour->green = pc::in_port(pc::port_dac_data);
    colour->blue = pc::in_port(pc::port_dac_data);
}

void wait_retrace() {
    // Wait out a retrace already in progress, then catch the start of the next.
    while (pc::in_port(pc::port_input_status_1) & pc::status_vertical_retrace) {
    }
    while (!(pc::in_port(pc::port_input_status_1) & pc::status_vertical_retrace)) {
    }
}

void wait_ticks(std::uint16_t n) {
    const std::uint16_t first = pc::bios_tick_count();
    std::uint16_t current = first;
    // The distance is a signed 16-bit difference, so the wait survives the
    // counter wrapping from 65,535 to 0.
    while (std::abs(static_cast<int>(static_cast<std::int16_t>(static_cast<std::uint16_t>(current - first)))) < n)
        current = pc::bios_tick_count();
}

bool key_waiting() { return pc::dos_key_waiting(); }

void dos_print(const char* text) { pc::dos_print(text); }

void dos_exit(int status) { pc::dos_exit(status); }

}  // namespace drowsmere
