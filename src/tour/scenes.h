#pragma once
// The tour's scenes, in the order it plays them. Each one leaves the screen
// as it finished and owns whatever it allocates.
#include "toolkit/picture.h"

namespace tour {

// Text from the ROM font on the double buffer, presented.
void title_scene();
// draw_text and draw_char on `screen`, transparent and opaque; the font's 128 codes.
void text_scene();
// hline, vline and hline_words, with the word stores' effect beside each span.
void span_scene();
// Sprites from the sheet moving on `screen` over saved and restored backgrounds.
void sprite_motion_scene(const drowsmere::Picture* sheet);
// One sprite drawn scaled into the double buffer, growing and shrinking.
void sprite_scaling_scene(const drowsmere::Picture* sheet);
// Two sprites meeting, and what sprite_collide says about them.
void sprite_collision_scene(const drowsmere::Picture* sheet);
// The four transitions, each clearing a full picture of sprites.
void transition_scenes(const drowsmere::Picture* sheet);

}  // namespace tour
