#include "pc/default_palette.h"

namespace pc {
namespace {

Palette build() {
    Palette p{};
    int n = 0;
    // EGA colours in their CGA order: low intensity is 42, the intensity bit adds 21,
    // and colour 6 is brown rather than dark yellow.
    for (int i = 0; i < 16; ++i) {
        const int bright = (i & 8) ? 21 : 0;
        auto level = [&](int bit) { return static_cast<std::uint8_t>(((i & bit) ? 42 : 0) + bright); };
        Rgb6 c{level(4), level(2), level(1)};
        if (i == 6) c.green = 21;
        p[n++] = c;
    }
    for (int v : {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63})
        p[n++] = Rgb6{std::uint8_t(v), std::uint8_t(v), std::uint8_t(v)};

    // Each ring walks the colour wheel blue, magenta, red, yellow, green, cyan in
    // 24 steps; one component moves at a time over five levels from `lo` to `hi`.
    struct Ring { int steps[5]; };
    const Ring rings[9] = {
        {{0, 16, 31, 47, 63}}, {{31, 39, 47, 55, 63}}, {{45, 49, 54, 58, 63}},
        {{0, 7, 14, 21, 28}},  {{14, 17, 21, 24, 28}}, {{20, 22, 24, 26, 28}},
        {{0, 4, 8, 12, 16}},   {{8, 10, 12, 14, 16}},  {{11, 12, 13, 15, 16}},
    };
    for (const Ring& ring : rings) {
        const int* s = ring.steps;
        const int lo = s[0], hi = s[4];
        for (int step = 0; step < 24; ++step) {
            const int phase = step / 4, k = step % 4;
            int r = lo, g = lo, b = lo;
            switch (phase) {
                case 0: r = s[k]; b = hi; break;        // blue -> magenta: red rises
                case 1: r = hi; b = s[4 - k]; break;    // magenta -> red: blue falls
                case 2: r = hi; g = s[k]; break;        // red -> yellow: green rises
                case 3: r = s[4 - k]; g = hi; break;    // yellow -> green: red falls
                case 4: g = hi; b = s[k]; break;        // green -> cyan: blue rises
                default: g = s[4 - k]; b = hi; break;   // cyan -> blue: green falls
            }
            p[n++] = Rgb6{std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)};
        }
    }
    // The last eight entries stay black.
    return p;
}

}  // namespace

const Palette& vga_default_palette() {
    static const Palette palette = build();
    return palette;
}

}  // namespace pc
