#pragma once
// Small movable images: up to 24 frames cut from a sprite sheet, drawn with
// value 0 transparent, and a block that keeps the background a sprite covers.
// Every operation takes its sizes from sprite_width and sprite_height.
//
// A sprite sheet is a Picture divided into cells of (sprite_width + 1) x
// (sprite_height + 1) pixels; the frame of cell (column, row) starts at pixel
// (column * (sprite_width + 1) + 1, row * (sprite_height + 1) + 1), below and
// right of a one-pixel line.
//
// Nothing is clipped: positions become 16-bit offsets that wrap inside the
// surface's 64 KiB window. A missing frame, background or double buffer
// block (null) is never drawn from or written to; the operation is skipped.
#include <cstdint>

#include "toolkit/picture.h"

namespace drowsmere {

extern std::uint16_t sprite_width;   // 16
extern std::uint16_t sprite_height;  // 16

inline constexpr int sprite_frame_slots = 24;

struct Sprite {
    std::int16_t x;  // top-left corner on the 320-wide surface
    std::int16_t y;
    std::int16_t previous_x;  // stored for the caller; no operation reads them
    std::int16_t previous_y;
    std::uint16_t width;   // copies of the globals taken at init; not read
    std::uint16_t height;
    std::uint16_t user[4];  // the caller's own words, stored and never read
    std::uint8_t* frames[sprite_frame_slots];  // sprite_width * sprite_height + 1 bytes each, row-major
    std::uint16_t current;      // the frame the drawing operations use
    std::uint16_t frame_count;  // frames grabbed so far
    std::uint16_t reserved;     // set to 0 at init, used by nothing
    std::uint8_t* background;   // sprite_width * sprite_height + 1 bytes
};

// u1 and u2 go to user[0] and user[1], u3 to user[3] and u4 to user[2]. The
// background block is taken here; when none can be had it is null, and the
// background operations skip it.
void sprite_init(Sprite* sprite, std::int16_t x, std::int16_t y, std::uint16_t u1, std::uint16_t u2,
                 std::uint16_t u3, std::uint16_t u4);
// Gives back the background and frame blocks; the pointers are kept.
void sprite_free(Sprite* sprite);
// Cuts cell (column, row) of the sheet into frames[slot]. A slot outside the
// 24 is ignored; a frame already in the slot is released first; a sheet
// without pixels leaves the new frame blank (all transparent); a frame block
// that cannot be had leaves the slot null.
void sprite_grab_frame(const Picture* sheet, Sprite* sprite, std::uint16_t slot, std::uint16_t column,
                       std::uint16_t row);

void sprite_save_bg(Sprite* sprite);
void sprite_restore_bg(const Sprite* sprite);
void sprite_draw(const Sprite* sprite);
// 1 when the two overlap by more than an eighth of the size in both directions.
int sprite_collide(const Sprite* a, const Sprite* b);

void dbuf_sprite_save_bg(Sprite* sprite);
void dbuf_sprite_restore_bg(const Sprite* sprite);
void dbuf_sprite_draw(const Sprite* sprite);
// frames[current] as a trunc(size) x trunc(size) square at (x, y) in double_buffer.
void dbuf_sprite_draw_scaled(const Sprite* sprite, float size);

}  // namespace drowsmere
