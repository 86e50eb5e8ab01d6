/*
 * Eight sprites travel over the gradient backdrop for 300 frames, drawn straight onto the screen.
 * Mover pairs a sprite with its step; bounce moves it and turns the step at the edges, and
 * ship_facing picks a ship's frame from the step that results. Each frame restores all
 * backgrounds, moves, saves all and draws all.
 */
#include <array>

#include "toolkit/sprite.h"
#include "tour/scenes.h"
#include "tour/stage.h"

namespace tour {

using namespace drowsmere;
namespace {

struct Mover {
    Sprite sprite;
    std::int16_t dx, dy;
    bool spins;  // steps through its frames; otherwise a ship that faces its way
};

// The ship's frames turn clockwise from facing up, 45 degrees a frame.
std::uint16_t ship_facing(std::int16_t dx, std::int16_t dy) {
    // Screen y grows downward, so a negative dy is up: a step of (2, -2) gives frame 1, and (2, 2)
    // after a bounce off the top gives 3.
    if (dx > 0) return dy < 0 ? 1 : dy > 0 ? 3 : 2;
    if (dx < 0) return dy > 0 ? 5 : dy < 0 ? 7 : 6;
    return dy > 0 ? 4 : 0;
}

// A step past a limit is taken the other way from the old position: from x 303 with dx 2 the
// sprite reaches 305, dx becomes -2, and adding twice that gives 301.
void bounce(Mover& m) {
    constexpr std::int16_t left = 0, right = 304, top = 16, bottom = 168;
    m.sprite.x = static_cast<std::int16_t>(m.sprite.x + m.dx);
    m.sprite.y = static_cast<std::int16_t>(m.sprite.y + m.dy);
    if (m.sprite.x < left || m.sprite.x > right) {
        m.dx = static_cast<std::int16_t>(-m.dx);
        m.sprite.x = static_cast<std::int16_t>(m.sprite.x + 2 * m.dx);
    }
    if (m.sprite.y < top || m.sprite.y > bottom) {
        m.dy = static_cast<std::int16_t>(-m.dy);
        m.sprite.y = static_cast<std::int16_t>(m.sprite.y + 2 * m.dy);
    }
}

}  // namespace

void sprite_motion_scene(const Picture* sheet) {
    draw_gradient_backdrop();
    caption(2, yellow, "sprites on screen, backgrounds kept");
    caption(188, white, "restore_bg, move, save_bg, draw");

    std::array<Mover, 8> movers = {{
        {cast_sprite(sheet, 20, 30, coin_row, 0, 8), 2, 1, true},
        {cast_sprite(sheet, 150, 100, coin_row, 0, 8), -1, 2, true},
        {cast_sprite(sheet, 60, 140, ship_row, 0, 8), 2, -2, false},
        {cast_sprite(sheet, 250, 40, ship_row, 0, 8), -3, 0, false},
        {cast_sprite(sheet, 100, 60, item_row, star, 1), 1, -1, true},
        {cast_sprite(sheet, 200, 150, item_row, heart, 1), -2, -1, true},
        {cast_sprite(sheet, 280, 120, item_row, gem, 1), -1, 1, true},
        {cast_sprite(sheet, 40, 90, item_row, smiley, 1), 3, 2, true},
    }};
    for (Mover& m : movers) sprite_save_bg(&m.sprite);
    for (const Mover& m : movers) sprite_draw(&m.sprite);

    for (int frame = 0; frame < 300; ++frame) {
        wait_retrace();
        // Backgrounds go back in the reverse order they were saved, so that
        // overlapping sprites leave the picture as it was.
        for (auto m = movers.rbegin(); m != movers.rend(); ++m) sprite_restore_bg(&m->sprite);
        for (Mover& m : movers) {
            bounce(m);
            // This comes after bounce, so a ship turns in the same frame as its step does.
            if (!m.spins)
                m.sprite.current = ship_facing(m.dx, m.dy);
            else if (m.sprite.frame_count > 1 && frame % 4 == 0)
                m.sprite.current = static_cast<std::uint16_t>((m.sprite.current + 1) % m.sprite.frame_count);
        }
        // All backgrounds are saved before the first sprite is drawn; otherwise a sprite
        // overlapping another would save part of it as backdrop.
        for (Mover& m : movers) sprite_save_bg(&m.sprite);
        for (const Mover& m : movers) sprite_draw(&m.sprite);
    }
    wait_retrace();
    for (auto m = movers.rbegin(); m != movers.rend(); ++m) sprite_restore_bg(&m->sprite);
    caption(96, white, "all restored: the backdrop is whole");
    hold(70);
    for (Mover& m : movers) sprite_free(&m.sprite);
}

}  // namespace tour
