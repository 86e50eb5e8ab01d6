#pragma once
// Colour changes made by changing pixel values, not the palette: every frame
// adds 1 to, or takes 10 from, each pixel of double_buffer and presents it.
// What that looks like depends on the palette loaded at the time.

namespace effects {

// 32 frames over rows 0-139; 255 stays 255. Returns early once a key is waiting.
void brighten_top();
// 32 frames over all 200 rows; values of 10 and below stay. Returns early once a key is waiting.
void fade_down();

// One frame's change to double_buffer, without its present.
void brighten_top_step();
void fade_down_step();

}  // namespace effects
