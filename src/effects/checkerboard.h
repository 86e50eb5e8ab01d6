#pragma once
// A board of 20x20-pixel squares drawn from four rows of pattern text, ten
// pixels to a character, repeated in five bands down the image.
#include <cstdint>

namespace effects {

// Clears double_buffer to `background` (whatever `target` is), then fills the
// pattern's cells of `target`, a 320-wide image of 64,000 bytes, with
// `foreground`. Draws without presenting.
void checkerboard(std::uint8_t* target, std::uint8_t foreground, std::uint8_t background);

}  // namespace effects
