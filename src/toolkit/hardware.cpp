#include "toolkit/hardware.h"

#include <cstdlib>

#include "pc/platform.h"

namespace drowsmere {

namespace {
constexpr std::uint16_t dac_pixel_mask = 0x3C6;
constexpr std::uint16_t dac_read_index = 0x3C7;
constexpr std::uint16_t dac_write_index = 0x3C8;
constexpr std::uint16_t dac_data = 0x3C9;
constexpr std::uint16_t input_status_1 = 0x3DA;
constexpr std::uint8_t vertical_retrace_bit = 0x08;
}  // namespace

std::uint8_t* const screen = pc::video_memory();

void set_video_mode(std::uint8_t mode) { pc::bios_set_video_mode(mode); }

void set_dac_entry(std::uint8_t index, const DacColour* colour) {
    pc::out_port(dac_pixel_mask, 0xFF);
    pc::out_port(dac_write_index, index);
    pc::out_port(dac_data, colour->red);
    pc::out_port(dac_data, colour->green);
    pc::out_port(dac_data, colour->blue);
}

void get_dac_entry(std::uint8_t index, DacColour* colour) {
    pc::out_port(dac_pixel_mask, 0xFF);
    pc::out_port(dac_read_index, index);
    colour->red = pc::in_port(dac_data);
    colour->green = pc::in_port(dac_data);
    colour->blue = pc::in_port(dac_data);
}

void wait_retrace() {
    // Wait out a retrace already in progress, then catch the start of the next.
    while (pc::in_port(input_status_1) & vertical_retrace_bit) {
    }
    while (!(pc::in_port(input_status_1) & vertical_retrace_bit)) {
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

}  // namespace drowsmere
