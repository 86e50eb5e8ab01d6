/*
 * Grows one sprite around a fixed centre and shrinks it again, beside an unscaled copy. draw_frame
 * composes the whole double buffer afresh for each size, so no backgrounds are saved. The show
 * lambda then waits for the retrace and presents the buffer.
 */
#include <cstdio>

#include "toolkit/draw.h"
#include "toolkit/frame_buffer.h"
#include "toolkit/sprite.h"
#include "tour/scenes.h"
#include "tour/stage.h"

namespace tour {

using namespace drowsmere;
namespace {

constexpr float smallest = 4.0f;
constexpr float largest = 120.0f;
constexpr float growth_per_frame = 1.5f;
constexpr std::int16_t centre_x = 200;
constexpr std::int16_t centre_y = 110;

// The sprite as it is, and scaled to `size` around the centre.
void draw_frame(Sprite& face, float size) {
    dbuf_clear(dark_blue);
    dbuf_draw_text(32, 4, yellow, "dbuf_sprite_draw_scaled", false);
    dbuf_draw_text(8, 40, white, "1:1", true);
    // Both draws share the sprite's x and y, so the unscaled one must be done before they move to
    // the centre.
    face.x = 40;
    face.y = 52;
    dbuf_sprite_draw(&face);

    // Size 119.5 is cut to 119 and halved to 59, which puts the left edge at 141.
    const auto half = static_cast<std::int16_t>(static_cast<int>(size) / 2);
    face.x = static_cast<std::int16_t>(centre_x - half);
    face.y = static_cast<std::int16_t>(centre_y - half);
    dbuf_sprite_draw_scaled(&face, size);

    char line[32];
    std::snprintf(line, sizeof line, "size %5.1f", static_cast<double>(size));
    dbuf_draw_text(8, 180, white, line, false);
}

}  // namespace

void sprite_scaling_scene(const Picture* sheet) {
    Sprite face = cast_sprite(sheet, 0, 0, item_row, Item::smiley, 1);
    auto show = [&](float size) {
        draw_frame(face, size);
        wait_retrace();
        dbuf_present(double_buffer.block);
    };
    // The steps do not land on the limits: growing ends at 119.5 and shrinking at 4.5.
    for (float size = smallest; size <= largest; size += growth_per_frame) show(size);
    hold(20);
    for (float size = largest; size >= smallest; size -= growth_per_frame) show(size);
    show(16.0f);
    hold(50);
    sprite_free(&face);
}

}  // namespace tour
