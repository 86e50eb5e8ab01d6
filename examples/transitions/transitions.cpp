// Transitions: four screens, each faded in from black and then cleared away
// by one of the toolkit's four transitions, so the next one can come in.
// The dissolves and the melt would be over in an instant, so the program
// paces them on the retrace to last about a second each. A key ends it after
// the transition that is running.
#include <drowsmere/toolkit.h>

#include "example_start.h"

#include <cstdint>
#include <cstring>

using namespace drowsmere;

namespace {

constexpr std::uint16_t fade_steps = 35;  // half a second at 70 retraces a second
constexpr int shades = 32;                // DAC entries 1-32 and 33-64: two ramps a screen
constexpr int hold_retraces = 35;         // how long a screen stays before it goes

DacColour palette[256];  // the colours every screen is drawn with
const DacColour black[256] = {};

// Shade i of the ramp from black up to `top`.
DacColour ramp(DacColour top, int i) {
    return {static_cast<std::uint8_t>(top.red * i / (shades - 1)), static_cast<std::uint8_t>(top.green * i / (shades - 1)),
            static_cast<std::uint8_t>(top.blue * i / (shades - 1))};
}

// Entries 1-32 run from black to `light`, 33-64 from black to `dark`; 255 is
// the white of the text (the fade-out leaves it as it is).
void make_palette(DacColour light, DacColour dark) {
    for (int i = 0; i < shades; ++i) {
        palette[1 + i] = ramp(light, i);
        palette[1 + shades + i] = ramp(dark, i);
    }
    palette[255] = {63, 63, 63};
}

// Rings of rectangles in the two ramps, and the name of what comes next.
void draw_screen(const char* name) {
    const Surface target = surface_of(double_buffer);
    dbuf_clear(0);
    for (int ring = 0; ring < 50; ++ring) {
        // Brighter toward the middle, the ramps taking turns every two rings.
        const int shade = shades / 4 + ring * (shades - 1 - shades / 4) / 49;
        const auto colour = static_cast<std::uint8_t>((ring / 2) % 2 == 0 ? 1 + shade : 1 + shades + shade);
        surface_rect(target, static_cast<std::int16_t>(ring * 3), static_cast<std::int16_t>(ring * 2),
                     static_cast<std::int16_t>(319 - ring * 3), static_cast<std::int16_t>(199 - ring * 2), colour);
        surface_rect(target, static_cast<std::int16_t>(ring * 3 + 1), static_cast<std::int16_t>(ring * 2 + 1),
                     static_cast<std::int16_t>(318 - ring * 3), static_cast<std::int16_t>(198 - ring * 2), colour);
    }
    const auto width = static_cast<int>(std::strlen(name)) * 8;
    surface_fill_rect(target, static_cast<std::int16_t>(156 - width / 2), 92, static_cast<std::int16_t>(163 + width / 2),
                      107, 0);
    surface_draw_text(target, static_cast<std::int16_t>(160 - width / 2), 96, 255, name, true);
}

// The screen appears in black and brightens: its pixels go to `screen` while
// every colour is black, so the drawing itself is never seen.
void fade_screen_in() {
    palette_set_range(black, 0, 256);
    dbuf_present(double_buffer.block);
    palette_fade_in(palette, 0, 256, fade_steps);
    for (int i = 0; i < hold_retraces; ++i) wait_retrace();
}

// Each screen's name, its two colours, and the transition that clears it.
// The paced ones wait about 70 times: a second of the 70 retraces a second.
struct Stage {
    const char* name;
    DacColour light, dark;
    void (*clear)();
};

const Stage stages[] = {
    {"random_dissolve", {63, 40, 10}, {20, 10, 40},
     [] {
         transition_pacing.points_per_retrace = 300'001 / 70;
         random_dissolve();
     }},
    {"diagonal_dissolve", {10, 63, 30}, {40, 10, 10},
     [] {
         transition_pacing.points_per_retrace = 100'000 / 70;
         diagonal_dissolve();
     }},
    {"melt", {20, 40, 63}, {40, 40, 10},
     [] {
         transition_pacing.frames_per_retrace = 1'799 / 70;
         melt();
     }},
    // The fade out paces itself: two ticks a step.
    {"palette_fade_out", {63, 20, 40}, {10, 40, 40}, palette_fade_out},
};

}  // namespace

int dos_main() {
    if (!start_example()) return 1;

    for (const Stage& stage : stages) {
        if (key_waiting()) break;
        make_palette(stage.light, stage.dark);
        draw_screen(stage.name);
        fade_screen_in();
        stage.clear();
    }

    dbuf_free();
    set_video_mode(0x03);
    return 0;
}
