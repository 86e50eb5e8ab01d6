// The window's hint: held, then fading in a few steps, drawn in the PC's
// letters in a box that stays inside the window, and laid over the window's
// pixels by its own opacity.
#include <gtest/gtest.h>

#include <vector>

#include "host/window/window_display.h"
#include "host/window/window_hint.h"
#include "pc/font8x8.h"

namespace {

using namespace std::chrono_literals;
using host::WindowHint;

// The clock readings are passed in, so the test names each moment itself and never sleeps.
TEST(WindowHint, IsHeldThenFadesInStepsThenIsGone) {
    WindowHint hint;
    const auto start = WindowHint::Clock::now();
    EXPECT_EQ(hint.level(start), 0) << "no text, nothing shown";
    hint.show("Paused", start);
    const struct {
        std::chrono::milliseconds after;
        // The fade fills the second from 3000 to 4000 ms: half the levels are left at its middle,
        // level 1 still shows a millisecond before the end, and 0 holds from then on.
        int level;
    } cases[] = {
        {0ms, host::hint_levels},       {2999ms, host::hint_levels}, {3000ms, host::hint_levels},
        {3500ms, host::hint_levels / 2}, {3999ms, 1},                {4000ms, 0},
        {60000ms, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(hint.level(start + c.after), c.level) << c.after.count() << " ms";
    // Shown again, it starts over.
    hint.show("Paused", start + 5s);
    // By now the first showing would have been gone for two seconds; the second is one second old,
    // so it is still held at full level.
    EXPECT_EQ(hint.level(start + 6s), host::hint_levels);
    EXPECT_EQ(WindowHint::opacity(host::hint_levels), 255);
    EXPECT_EQ(WindowHint::opacity(0), 0);
}

TEST(WindowHint, TheBoxLiesInTheBottomLeftCornerInsideEveryWindow) {
    // Six digits make for a long line, which the narrowest window here, 200 wide, must still hold.
    const std::string text = host::paused_hint(123456);
    for (const auto& [width, height] : std::vector<std::pair<int, int>>{{320, 240}, {640, 480}, {1000, 500}, {1920, 1080}, {200, 100}}) {
        const host::PixelRect box = host::hint_box(text, width, height);
        EXPECT_GE(box.x, 0);
        EXPECT_GE(box.y, 0);
        EXPECT_LE(box.x + box.width, width) << width << "x" << height;
        EXPECT_LE(box.y + box.height, height) << width << "x" << height;
        EXPECT_LT(box.x, width / 4) << "at the left";
        EXPECT_GT(box.y + box.height, height * 3 / 4) << "at the bottom";
    }
    // Letters grow with the window, but never wider than it.
    EXPECT_EQ(host::hint_zoom(text, 640, 480), 1);
    EXPECT_EQ(host::hint_zoom(text, 1920, 1080), 3);
    // The height is the same 1080 that gave zoom 3 above, so the width alone brings it down to 1.
    EXPECT_EQ(host::hint_zoom(text, 400, 1080), 1) << "a tall narrow window keeps the line on screen";
}

TEST(WindowHint, LettersAreThePCsOwnScaledByWholePixels) {
    const int zoom = 3;
    const host::HintPicture hint = host::draw_hint_text("A", zoom);
    // One letter of 8x8 with 4 pixels of box around it, all times the zoom.
    ASSERT_EQ(hint.width, 16 * zoom);
    ASSERT_EQ(hint.height, 16 * zoom);
    for (int y = 0; y < hint.height; ++y) {
        for (int x = 0; x < hint.width; ++x) {
            // Window pixels become letter pixels, with the 4 of margin taken off: at zoom 3, x
            // from 12 to 35 gives gx 0 to 7, and the margins fall outside that range.
            const int gx = x / zoom - 4, gy = y / zoom - 4;
            // The range checks come first because the font lookup must not run with a negative row
            // or shift. Each letter is 8 bytes, one a row, its leftmost pixel in the top bit.
            const bool lit = gx >= 0 && gy >= 0 && gx < 8 && gy < 8 &&
                             (pc::font8x8[static_cast<std::size_t>('A') * 8 + static_cast<std::size_t>(gy)] & (0x80 >> gx));
            const std::uint32_t pixel = hint.pixels[static_cast<std::size_t>(y * hint.width + x)];
            // The top byte is opacity: letters are solid, while the box around them is black at
            // 176 of 255.
            EXPECT_EQ(pixel >> 24, lit ? 0xFFu : 0xB0u) << x << "," << y;
            if (lit) EXPECT_GT(pixel & 0xFF, 0xC0u);
            else EXPECT_EQ(pixel & 0xFFFFFF, 0u);
        }
    }
}

TEST(WindowHint, BlendsByItsOpacityAndNoFurtherThanItsBox) {
    const host::HintPicture hint = host::draw_hint_text("I", 1);
    const int pitch = hint.width * 4;
    const auto blended = [&](std::uint8_t opacity, host::PixelRect box) {
        // Each call starts from a fresh window, so one blend never adds to another. Red, green and
        // blue differ, so a mix-up of channels would show.
        std::vector<std::uint32_t> window(static_cast<std::size_t>(hint.width * hint.height), 0x00FF8040);
        host::blend_hint(hint, opacity, box, reinterpret_cast<std::uint8_t*>(window.data()), pitch);
        return window;
    };
    const host::PixelRect whole{0, 0, hint.width, hint.height};
    const auto none = blended(0, whole);
    for (std::uint32_t pixel : none) EXPECT_EQ(pixel, 0x00FF8040u) << "opacity 0 leaves the window as it was";
    // The corner has no letter, so 255 - 176 = 79 parts of the window remain: 255, 128 and 64
    // become 79, 40 and 20.
    const auto full = blended(255, whole);
    // The box's corner: black at 0xB0 over (255, 128, 64) leaves 79/255 of each.
    EXPECT_EQ(full[0], (((255u * 79 + 127) / 255) << 16) | (((128u * 79 + 127) / 255) << 8) | ((64u * 79 + 127) / 255));
    const auto clipped = blended(255, {0, 0, 2, 2});
    EXPECT_NE(clipped[0], 0x00FF8040u);
    EXPECT_EQ(clipped[2], 0x00FF8040u) << "beyond the box's width";
    // Index width * 2 is the first pixel of the third row, just under the 2x2 box.
    EXPECT_EQ(clipped[static_cast<std::size_t>(hint.width * 2)], 0x00FF8040u) << "beyond its height";
}

}  // namespace
