#pragma once
// Rebuilds double_buffer from a copy in scratch_buffer, bottom up: one line of
// the copy is stretched over everything above a rising edge, below which the
// copy's own rows show. It stops halfway, at row 103.
#include <cstdint>

namespace effects {

// Takes the copy: double_buffer's 64,000 image bytes into scratch_buffer.
void scratch_copy_dbuf();
// 98 frames, n = 198 down to 101. The key is tested after each frame, so at
// least one frame is always shown.
void stretch_reveal();
// The drawing of frame n (101-198 in the effect, 1-198 possible): rows n and
// n + 1 of the copy, copied onto rows m and m + 1 of double_buffer for m = n
// down to 1. Any other n draws nothing.
void stretch_reveal_frame(std::uint16_t n);

}  // namespace effects
