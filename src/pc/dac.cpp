/*
 * Turns byte-wide port traffic into colour entries and back: writing and reading each keep their
 * own index and component count, so neither disturbs the other's place.
 */
#include "pc/dac.h"

namespace pc {

std::uint8_t& Dac::component(Rgb6& colour, int which) {
    return which == 0 ? colour.red : which == 1 ? colour.green : colour.blue;
}

void Dac::set_write_index(std::uint8_t index) {
    write_index_ = index;
    write_component_ = 0;
}

void Dac::set_read_index(std::uint8_t index) {
    read_index_ = index;
    read_component_ = 0;
}

void Dac::write_data(std::uint8_t value) {
    // The DAC keeps six bits per component; the upper two are dropped.
    component(entries_[write_index_], write_component_) = value & 0x3F;
    if (++write_component_ == 3) {
        write_component_ = 0;
        // Eight bits wide, so after entry 255 the index wraps to 0.
        ++write_index_;
    }
}

std::uint8_t Dac::read_data() {
    const std::uint8_t value = component(entries_[read_index_], read_component_);
    if (++read_component_ == 3) {
        read_component_ = 0;
        ++read_index_;
    }
    return value;
}

Palette Dac::through_mask() const {
    Palette seen;
    // With mask 0Fh, pixel 1Fh shows entry 0Fh.
    for (int i = 0; i < 256; ++i) seen[i] = entries_[i & mask_];
    return seen;
}

void Dac::load(const Palette& palette) {
    entries_ = palette;
    // Both indexes and the mask stay; only half-finished triples are dropped.
    write_component_ = read_component_ = 0;
}

}  // namespace pc
