#pragma once
// The show's second frame buffer: a copy of the image that the stretch reveal reads.
#include <cstdint>

#include "toolkit/frame_buffer.h"

namespace effects {

extern drowsmere::FrameBuffer scratch_buffer;

bool scratch_alloc(std::uint16_t lines);
void scratch_clear(std::uint8_t index);
void scratch_present(const std::uint8_t* source);
void scratch_free();

}  // namespace effects
