#pragma once
// Sprites on any surface, clipped to it: a sprite partly off an edge draws,
// saves and restores only the part of it on the surface, and one wholly off
// the surface touches nothing. Value 0 in a frame stays transparent, and the
// sizes come from sprite_width and sprite_height as for the other sprite calls.
#include "toolkit/sprite.h"
#include "toolkit/surface.h"

namespace drowsmere {

// frames[current] at (x, y), its visible pixels other than 0.
void surface_sprite_draw(Surface target, const Sprite* sprite);
// The visible part of the area under the sprite into the background block,
// and back; the block's bytes for the part off the surface are left as they are.
void surface_sprite_save_bg(Surface target, Sprite* sprite);
void surface_sprite_restore_bg(Surface target, const Sprite* sprite);

}  // namespace drowsmere
