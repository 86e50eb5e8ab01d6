// Plasma: a picture drawn once and never again, set moving by its palette
// alone. Every pixel holds one of 240 DAC entries; turning those entries'
// colours one place a retrace makes the bands flow. The rainbow fades in from
// black, turns once round, fades into the sea's colours, turns back once
// round and fades to black. A key skips ahead to the fade to black.
#include <drowsmere/toolkit.h>

#include <cmath>
#include <cstdint>

using namespace drowsmere;

namespace {

constexpr std::uint8_t first = 1;     // entries 1-240 cycle; 0 and 241-255 are not used
constexpr std::uint16_t count = 240;  // a multiple of 3 and 2, for the ramps and the turns
constexpr std::uint16_t fade_steps = 70;  // a second at 70 retraces a second
constexpr int places_a_turn = 2;

DacColour rainbow[256];
DacColour sea[256];
const DacColour black[256] = {};

// 0 up to 63 and down again over the 240 entries, starting at `phase`.
std::uint8_t triangle(int entry, int phase) {
    const int at = (entry + phase) % count;
    return static_cast<std::uint8_t>(at < count / 2 ? at * 63 / (count / 2) : (count - at) * 63 / (count / 2));
}

// Both palettes wrap round smoothly (entry 240 next to entry 1), so the
// turning shows no seam.
void make_palettes() {
    for (int i = 0; i < count; ++i) {
        rainbow[first + i] = {triangle(i, 0), triangle(i, count / 3), triangle(i, 2 * count / 3)};
        const std::uint8_t wave = triangle(i, 0);
        sea[first + i] = {static_cast<std::uint8_t>(wave / 4), static_cast<std::uint8_t>(8 + wave * 3 / 4),
                          static_cast<std::uint8_t>(24 + wave * 39 / 63)};
    }
}

// The classic sum of sines, going twice through the 240 entries: the
// palettes wrap round, so the second time on is as smooth as the first.
void draw_plasma() {
    const Surface target = screen_surface();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const double dx = x - 160.0, dy = y - 100.0;
            const double sum = std::sin(x / 23.0) + std::sin(y / 17.0) + std::sin((x + y) / 31.0) +
                               std::sin(std::sqrt(dx * dx + dy * dy) / 13.0);
            const int entry = static_cast<int>((sum + 4.0) / 8.0 * 2 * count) % count;
            surface_put_pixel(target, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                              static_cast<std::uint8_t>(first + entry));
        }
}

// One whole turn of the range, each step a retrace, unless a key comes.
// After a whole turn the DAC holds the palette exactly as it was loaded, so
// the next fade can start from that array. False when a key stopped it.
bool turn_once(int direction) {
    for (int step = 0; step < count / places_a_turn; ++step) {
        if (key_waiting()) return false;
        palette_rotate(first, count, direction * places_a_turn);
    }
    return true;
}

}  // namespace

int dos_main() {
    set_video_mode(0x13);
    make_palettes();
    // Black first, so the plasma is not seen being drawn in the default colours.
    palette_set_range(black, first, count);
    draw_plasma();

    palette_fade_in(rainbow, first, count, fade_steps);
    if (turn_once(+1)) {
        palette_fade_between(rainbow, sea, first, count, fade_steps);
        turn_once(-1);
    }

    // From wherever the colours are now, which after a key is partway round.
    DacColour now[256];
    palette_get_range(now, first, count);
    palette_fade_between(now, black, first, count, fade_steps / 2);

    set_video_mode(0x03);
    return 0;
}
