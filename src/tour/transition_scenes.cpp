#include "toolkit/sprite.h"
#include "toolkit/transitions.h"
#include "tour/scenes.h"
#include "tour/stage.h"

namespace tour {

using namespace drowsmere;
namespace {

// How the tour paces the transitions that have no pacing of their own: a
// retrace after so many points or melt frames, so that each takes a few
// seconds to watch.
constexpr TransitionPacing random_dissolve_pace = {1'000, 0};   // 300 retraces, about 4.3 s
constexpr TransitionPacing diagonal_dissolve_pace = {400, 0};   // 250 retraces, about 3.6 s
constexpr TransitionPacing melt_pace = {0, 4};                  // 450 retraces, about 6.4 s

// The gradient tiled with every frame of the sheet: a full picture to clear.
void draw_wallpaper(Sprite& stamp, const char* name, const char* how) {
    draw_gradient_backdrop();
    for (int row = 0; row < 9; ++row)
        for (int column = 0; column < 16; ++column) {
            stamp.x = static_cast<std::int16_t>(2 + column * 20);
            stamp.y = static_cast<std::int16_t>(18 + row * 20);
            stamp.current = static_cast<std::uint16_t>((column + row * 5) % sprite_frame_slots);
            sprite_draw(&stamp);
        }
    caption(4, yellow, name);
    caption(190, white, how);
}

void play(Sprite& stamp, const char* name, const char* how, TransitionPacing pacing, void (*transition)()) {
    draw_wallpaper(stamp, name, how);
    hold(70);
    transition_pacing = pacing;
    transition();
    transition_pacing = {0, 0};
    hold(35);
}

}  // namespace

void transition_scenes(const Picture* sheet) {
    // One sprite holding all 24 frames of the sheet's three rows.
    Sprite stamp;
    sprite_init(&stamp, 0, 0, 0, 0, 0, 0);
    for (std::uint16_t slot = 0; slot < sprite_frame_slots; ++slot)
        sprite_grab_frame(sheet, &stamp, slot, static_cast<std::uint16_t>(slot % 8), static_cast<std::uint16_t>(slot / 8));

    const SavedPalette colours = save_palette();
    play(stamp, "palette_fade_out", "30 steps, 2 ticks apart", {0, 0}, palette_fade_out);
    restore_palette(colours);
    play(stamp, "random_dissolve", "paced: a retrace per 1,000 points", random_dissolve_pace, random_dissolve);
    play(stamp, "diagonal_dissolve", "paced: a retrace per 400 points", diagonal_dissolve_pace, diagonal_dissolve);
    play(stamp, "melt", "paced: a retrace per 4 frames", melt_pace, melt);

    sprite_free(&stamp);
}

}  // namespace tour
