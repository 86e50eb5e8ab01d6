// Starfield: 300 stars flying at you, drawn into the double buffer and shown
// once per vertical retrace. Any key ends it, and so does half a minute.
#include <drowsmere/toolkit.h>

#include "example_start.h"

#include <array>
#include <cstdint>

using namespace drowsmere;

namespace {

constexpr int star_count = 300;
constexpr int deepest = 1024;        // how far away a star starts
constexpr int speed = 6;             // how much nearer it comes each frame
constexpr int frames = 70 * 30;      // 30 seconds at the VGA's 70 retraces a second
constexpr std::uint8_t first_shade = 1;   // DAC entries 1-64: far and dim to near and bright
constexpr int shades = 64;

struct Star {
    int x, y;  // where it lies, -512..511 on each axis
    int z;     // how far away: 1..deepest
};

Star new_star(int z) {
    return {static_cast<int>(next_random() % 1024) - 512, static_cast<int>(next_random() % 1024) - 512, z};
}

// A ramp from deep blue to white; entry 0 stays black for the sky.
void load_star_palette() {
    for (int i = 0; i < shades; ++i) {
        const auto level = static_cast<std::uint8_t>(i);
        const DacColour colour{level, level, static_cast<std::uint8_t>(16 + i * 47 / 63)};
        set_dac_entry(static_cast<std::uint8_t>(first_shade + i), &colour);
    }
}

// Where a star lands on the 320x200 screen, and whether it lands on it at all.
bool project(const Star& star, std::int16_t& sx, std::int16_t& sy) {
    const int x = 160 + star.x * 128 / star.z;
    const int y = 100 + star.y * 128 / star.z;
    if (x < 0 || x >= 320 || y < 0 || y >= 200) return false;
    sx = static_cast<std::int16_t>(x);
    sy = static_cast<std::int16_t>(y);
    return true;
}

std::uint8_t shade_of(const Star& star) {
    return static_cast<std::uint8_t>(first_shade + (shades - 1) - (star.z - 1) * (shades - 1) / deepest);
}

}  // namespace

int dos_main() {
    if (!start_example()) return 1;
    load_star_palette();

    std::array<Star, star_count> stars;
    // Spread out in depth at the start, so they do not arrive in one wave.
    for (std::size_t i = 0; i < stars.size(); ++i) stars[i] = new_star(1 + static_cast<int>(i) * deepest / star_count);

    for (int frame = 0; frame < frames && !key_waiting(); ++frame) {
        dbuf_clear(0);
        for (Star& star : stars) {
            star.z -= speed;
            std::int16_t x = 0, y = 0;
            if (star.z < 1 || !project(star, x, y)) {
                star = new_star(deepest);
                continue;
            }
            dbuf_put_pixel(x, y, shade_of(star));
            // Near stars are two pixels wide.
            if (star.z < deepest / 4 && x < 319) dbuf_put_pixel(static_cast<std::int16_t>(x + 1), y, shade_of(star));
        }
        // Present during the blanking interval, so the picture never tears.
        wait_retrace();
        dbuf_present(double_buffer.block);
    }

    dbuf_free();
    set_video_mode(0x03);
    dos_print("Starfield: thanks for watching.\n");
    return 0;
}
