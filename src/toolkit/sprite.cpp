/*
 * Cuts sprite images out of a sheet, draws them, keeps the background under them and tests two for
 * collision. for_each_pixel does the walking for grabbing, background copies and plain drawing,
 * pairing an offset in the surface with one in the image block. The screen and double-buffer calls
 * differ in the surface they pass to the same helpers; scaled drawing has a loop of its own. For a
 * moving sprite the order is restore, change x and y, save, draw, since saving and restoring both
 * use the position of the moment.
 */
#include "toolkit/sprite.h"

#include "pc/guest_globals.h"
#include "pc/platform.h"
#include "toolkit/draw.h"
#include "toolkit/frame_buffer.h"
#include "toolkit/hardware.h"

namespace drowsmere {

// Blocks are sized from these two when allocated but walked with their values at the time of each
// call, so set them before sprite_init and leave them alone while a sprite's blocks are in use.
std::uint16_t sprite_width = 16;
std::uint16_t sprite_height = 16;

namespace {
// A program that sized its sprites leaves the next run the standard size.
const pc::LoadTimeValue sprite_width_at_load{sprite_width};
const pc::LoadTimeValue sprite_height_at_load{sprite_height};

// A frame or background block: the image and one byte more.
std::uint8_t* allocate_image_block() {
    // Widened before multiplying, because two 16-bit sizes promoted to int can overflow it; in 32
    // unsigned bits even 65535 x 65535 + 1 fits.
    return pc::dos_allocate(static_cast<std::uint32_t>(sprite_width) * sprite_height + 1);
}

// An index of 24 or more gives null, like an empty slot, and the drawing calls then return without
// drawing.
const std::uint8_t* current_frame(const Sprite* sprite) {
    return sprite->current < sprite_frame_slots ? sprite->frames[sprite->current] : nullptr;
}

// Visits the sprite_width x sprite_height area at `origin` row by row, with
// the 16-bit offsets of a pixel in the area and in the image block.
template <typename Visit>
void for_each_pixel(std::uint16_t origin, Visit visit) {
    for (int row = 0; row < sprite_height; ++row) {
        // The cast back to 16 bits makes the wrap: from origin 65,500, row 1 starts at 65,820 -
        // 65,536 = 284.
        const auto line = static_cast<std::uint16_t>(origin + row * screen_width);
        const auto image_line = static_cast<std::uint16_t>(row * sprite_width);
        for (int column = 0; column < sprite_width; ++column)
            visit(static_cast<std::uint16_t>(line + column), static_cast<std::uint16_t>(image_line + column));
    }
}

void save_bg_from(const std::uint8_t* surface, Sprite* sprite) {
    if (!surface || !sprite->background) return;
    std::uint8_t* background = sprite->background;
    for_each_pixel(pixel_offset(sprite->x, sprite->y),
                   [&](std::uint16_t at, std::uint16_t image) { background[image] = surface[at]; });
}

void restore_bg_to(std::uint8_t* surface, const Sprite* sprite) {
    if (!surface || !sprite->background) return;
    const std::uint8_t* background = sprite->background;
    for_each_pixel(pixel_offset(sprite->x, sprite->y),
                   [&](std::uint16_t at, std::uint16_t image) { surface[at] = background[image]; });
}

void draw_on(std::uint8_t* surface, const Sprite* sprite) {
    const std::uint8_t* frame = current_frame(sprite);
    if (!surface || !frame) return;
    for_each_pixel(pixel_offset(sprite->x, sprite->y), [&](std::uint16_t at, std::uint16_t image) {
        if (frame[image] != 0) surface[at] = frame[image];
    });
}

}  // namespace

// Overwrites the block pointers without looking at them, so a record that still holds blocks has
// to go through sprite_free first.
void sprite_init(Sprite* sprite, std::int16_t x, std::int16_t y, std::uint16_t u1, std::uint16_t u2,
                 std::uint16_t u3, std::uint16_t u4) {
    sprite->x = sprite->previous_x = x;
    sprite->y = sprite->previous_y = y;
    sprite->width = sprite_width;
    sprite->height = sprite_height;
    // The third and fourth caller words are stored crosswise.
    sprite->user[0] = u1;
    sprite->user[1] = u2;
    sprite->user[3] = u3;
    sprite->user[2] = u4;
    sprite->current = 0;
    sprite->reserved = 0;
    sprite->frame_count = 0;
    sprite->background = allocate_image_block();
    for (std::uint8_t*& frame : sprite->frames) frame = nullptr;
}

void sprite_free(Sprite* sprite) {
    if (sprite->background) pc::dos_release(sprite->background);
    for (std::uint8_t* frame : sprite->frames)
        if (frame) pc::dos_release(frame);
}

void sprite_grab_frame(const Picture* sheet, Sprite* sprite, std::uint16_t slot, std::uint16_t column,
                       std::uint16_t row) {
    if (slot >= sprite_frame_slots) return;
    std::uint8_t*& frame = sprite->frames[slot];
    // The old block goes before the new one is asked for, so a failed allocation loses the earlier
    // image too.
    if (frame) pc::dos_release(frame);
    frame = allocate_image_block();
    ++sprite->frame_count;
    if (!frame || !sheet->pixels) return;
    // With 16-pixel sprites, column 2 starts at 2 * 17 + 1 = 35, just past the line at 34.
    const auto left = static_cast<std::int16_t>(column * (sprite_width + 1) + 1);
    const auto top = static_cast<std::int16_t>(row * (sprite_height + 1) + 1);
    const std::uint8_t* pixels = sheet->pixels;
    std::uint8_t* image = frame;
    for_each_pixel(pixel_offset(left, top), [&](std::uint16_t at, std::uint16_t i) { image[i] = pixels[at]; });
}

void sprite_save_bg(Sprite* sprite) { save_bg_from(screen, sprite); }
void sprite_restore_bg(const Sprite* sprite) { restore_bg_to(screen, sprite); }
void sprite_draw(const Sprite* sprite) { draw_on(screen, sprite); }

int sprite_collide(const Sprite* a, const Sprite* b) {
    const auto distance = [](int p, int q) { return static_cast<unsigned>(p > q ? p - q : q - p); };
    // At size 16 the limit is 16 - 2 = 14: corners 13 apart still collide, 14 apart do not.
    const unsigned x_limit = static_cast<std::uint16_t>(sprite_width - (sprite_width >> 3));
    const unsigned y_limit = static_cast<std::uint16_t>(sprite_height - (sprite_height >> 3));
    return distance(a->x, b->x) < x_limit && distance(a->y, b->y) < y_limit ? 1 : 0;
}

void dbuf_sprite_save_bg(Sprite* sprite) { save_bg_from(double_buffer.block, sprite); }
void dbuf_sprite_restore_bg(const Sprite* sprite) { restore_bg_to(double_buffer.block, sprite); }
void dbuf_sprite_draw(const Sprite* sprite) { draw_on(double_buffer.block, sprite); }

void dbuf_sprite_draw_scaled(const Sprite* sprite, float size) {
    const std::uint8_t* frame = current_frame(sprite);
    std::uint8_t* surface = double_buffer.block;
    if (!surface || !frame) return;
    if (!(size >= 1.0f)) return;  // nothing to draw below one pixel, nor for a size that is no number
    // The square's side is a 16-bit count, as large as a signed word holds.
    const int side = size < 32768.0f ? static_cast<int>(size) : 32767;

    // Source pixels per drawn pixel: 0.5 for a 16-wide frame at size 32, which doubles each pixel,
    // and 2 at size 8, which skips every second one.
    const float xstep = static_cast<float>(sprite_width) / size;
    const float ystep = static_cast<float>(sprite_height) / size;
    float ysum = 0.0f;
    std::uint16_t source_row = 0;
    std::uint16_t destination = pixel_offset(sprite->x, sprite->y);
    for (int i = 0; i < side; ++i) {
        float xsum = 0.0f;
        for (int j = 0; j < side; ++j) {
            const std::uint8_t v = frame[static_cast<std::uint16_t>(static_cast<int>(xsum) + source_row)];
            if (v != 0) surface[static_cast<std::uint16_t>(destination + j)] = v;
            xsum += xstep;
        }
        ysum += ystep;
        destination = static_cast<std::uint16_t>(destination + screen_width);
        // Truncates to a whole row before multiplying, while ysum keeps the fraction: a 16 x 16
        // frame at size 32 gives offsets 0, 0, 16, 16.
        source_row = static_cast<std::uint16_t>(static_cast<int>(ysum) * sprite_width);
    }
}

}  // namespace drowsmere
