/*
 * Draws, saves and restores sprites through one shared visitor, which clips the sprite's rectangle
 * once and hands each visible pixel to a lambda with its offset in the image block. Frames and
 * backgrounds share one row-by-row layout. Save before drawing, and restore before the sprite
 * moves, since the background block does not record its position.
 */
#include "toolkit/clipped_sprite.h"

#include "toolkit/draw.h"

namespace drowsmere {

namespace {

// Visits the sprite's pixels that lie on the surface, with a pointer to the
// surface's pixel and the 16-bit offset of the same pixel in an image block.
template <typename Visit>
void for_each_visible_pixel(Surface target, const Sprite* sprite, Visit visit) {
    const SurfaceArea area = surface_clip(target, sprite->x, sprite->y, sprite_width, sprite_height);
    if (surface_area_empty(area)) return;
    for (int y = area.top; y < area.bottom; ++y) {
        std::uint8_t* line = target.pixels + y * screen_width;
        // Image rows and columns count from the sprite's own corner, not the clipped one: with x =
        // -3 the first visible column is image column 3.
        const int image_row = y - sprite->y;
        for (int x = area.left; x < area.right; ++x)
            visit(line + x, static_cast<std::uint16_t>(image_row * sprite_width + (x - sprite->x)));
    }
}

// A slot number past the array gives null, which draws nothing, like an empty slot.
const std::uint8_t* current_frame(const Sprite* sprite) {
    return sprite->current < sprite_frame_slots ? sprite->frames[sprite->current] : nullptr;
}

}  // namespace

void surface_sprite_draw(Surface target, const Sprite* sprite) {
    const std::uint8_t* frame = current_frame(sprite);
    if (!frame) return;
    for_each_visible_pixel(target, sprite, [&](std::uint8_t* pixel, std::uint16_t image) {
        if (frame[image] != 0) *pixel = frame[image];
    });
}

void surface_sprite_save_bg(Surface target, Sprite* sprite) {
    std::uint8_t* background = sprite->background;
    if (!background) return;
    for_each_visible_pixel(target, sprite, [&](std::uint8_t* pixel, std::uint16_t image) { background[image] = *pixel; });
}

void surface_sprite_restore_bg(Surface target, const Sprite* sprite) {
    const std::uint8_t* background = sprite->background;
    if (!background) return;
    for_each_visible_pixel(target, sprite, [&](std::uint8_t* pixel, std::uint16_t image) { *pixel = background[image]; });
}

}  // namespace drowsmere
