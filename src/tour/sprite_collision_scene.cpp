#include <cstdio>

#include "toolkit/draw.h"
#include "toolkit/frame_buffer.h"
#include "toolkit/sprite.h"
#include "tour/scenes.h"
#include "tour/stage.h"

namespace tour {

using namespace drowsmere;
namespace {

// A mover and a sprite it runs into, on the double buffer.
struct Meeting {
    Sprite* mover;
    Sprite* target;
    std::int16_t step_x, step_y;  // the mover's step each frame
};

constexpr std::int16_t status_y = 160;

void show_status(const Meeting& m, int hit) {
    char line[48];
    std::snprintf(line, sizeof line, "dx %3d  dy %3d   sprite_collide = %d", m.target->x - m.mover->x,
                  m.target->y - m.mover->y, hit);
    dbuf_draw_text(4, status_y, hit ? red : white, line, false);
    // The box below always says what the result means, so that it is never an
    // empty band of black waiting for the bump; both words are as wide.
    dbuf_draw_text(136, static_cast<std::int16_t>(status_y + 12), hit ? red : white, hit ? "BUMP!" : "apart", false);
}

// One frame: the sprites move over their saved backgrounds and the status
// tells what sprite_collide says. A hit shows the target's second frame.
int step(const Meeting& m, int direction) {
    dbuf_sprite_restore_bg(m.target);
    dbuf_sprite_restore_bg(m.mover);
    m.mover->x = static_cast<std::int16_t>(m.mover->x + direction * m.step_x);
    m.mover->y = static_cast<std::int16_t>(m.mover->y + direction * m.step_y);
    const int hit = sprite_collide(m.mover, m.target);
    m.target->current = static_cast<std::uint16_t>(hit);
    dbuf_sprite_save_bg(m.mover);
    dbuf_sprite_save_bg(m.target);
    dbuf_sprite_draw(m.mover);
    dbuf_sprite_draw(m.target);
    show_status(m, hit);
    wait_retrace();
    dbuf_present(double_buffer.block);
    return hit;
}

// Up to the first frame sprite_collide says 1, a pause there, then back off
// until it says 0 again and a little further.
void meet(const Meeting& m) {
    while (!step(m, 1)) {
    }
    hold(60);
    while (step(m, -1)) {
    }
    for (int i = 0; i < 20; ++i) step(m, -1);
    hold(30);
}

}  // namespace

void sprite_collision_scene(const Picture* sheet) {
    dbuf_clear(dark_blue);
    for (std::int16_t x = 0; x < 320; x += 20)
        for (std::int16_t y = 30; y < 200; y += 20) dbuf_put_pixel(x, y, light_gray);
    dbuf_draw_text(8, 4, yellow, "sprite_collide: 1 when closer than 14", false);

    // The ship faces right, then down; each target's second frame is a star,
    // shown while the two collide.
    Sprite ship = cast_sprite(sheet, 40, 50, ship_row, 0, 8);
    ship.current = 2;
    Sprite bomb = cast_sprite(sheet, 150, 50, item_row, Item::bomb, 1);
    sprite_grab_frame(sheet, &bomb, 1, Item::star, item_row);
    Sprite mushroom = cast_sprite(sheet, 250, 120, item_row, Item::mushroom, 1);
    sprite_grab_frame(sheet, &mushroom, 1, Item::star, item_row);
    for (Sprite* s : {&ship, &bomb, &mushroom}) {
        dbuf_sprite_save_bg(s);
        dbuf_sprite_draw(s);
    }

    meet({&ship, &bomb, 1, 0});
    dbuf_sprite_restore_bg(&bomb);
    dbuf_sprite_restore_bg(&ship);
    ship.x = 250;
    ship.y = 30;
    ship.current = 4;
    dbuf_sprite_save_bg(&ship);
    meet({&ship, &mushroom, 0, 1});

    sprite_free(&ship);
    sprite_free(&bomb);
    sprite_free(&mushroom);
}

}  // namespace tour
