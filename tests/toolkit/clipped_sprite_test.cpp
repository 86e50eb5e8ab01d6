// Sprites on any surface, clipped: partly off an edge they draw, save and
// restore only the part on the surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "support/guest_run.h"
#include "toolkit/clipped_sprite.h"
#include "toolkit/hardware.h"
#include "toolkit/picture_load.h"
#include "toolkit/sprite.h"

using namespace drowsmere;

namespace {

using testing_support::GuestMachine;

// Pattern values run from 0 to 12 and the sheet around the cell is 99, so a canvas byte of 200 can
// only be one that no sprite pixel reached.
constexpr std::uint8_t backdrop = 200;

// Sprite pixel (c, r) of the test's frame: an uneven pattern with some 0s, so
// that transparency, rows and columns all show.
std::uint8_t pattern(int c, int r) { return static_cast<std::uint8_t>((c * 5 + r * 3) % 13); }

// A sprite whose frame 0 is the pattern, cut from cell (0, 0) of a sheet.
void make_sprite(Sprite* sprite) {
    // Fatal assertions here leave only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
    // to stop before they use a half-built sprite.
    Picture sheet;
    ASSERT_TRUE(picture_try_alloc(&sheet));
    // A grab that reads even one pixel outside the cell picks up 99, which the pattern cannot
    // produce.
    std::fill(sheet.pixels, sheet.pixels + 64'000, std::uint8_t{99});
    // Cell (0, 0) has its first pixel at sheet position (1, 1), byte 321, hence the 1 added to
    // both row and column.
    for (int r = 0; r < sprite_height; ++r)
        for (int c = 0; c < sprite_width; ++c) sheet.pixels[(1 + r) * 320 + 1 + c] = pattern(c, r);
    sprite_init(sprite, 0, 0, 0, 0, 0, 0);
    sprite_grab_frame(&sheet, sprite, 0, 0, 0);
    // The sheet is released before the frame is used, so the sprite has to hold its own copy of
    // the pixels.
    picture_free(&sheet);
    ASSERT_NE(sprite->frames[0], nullptr);
    ASSERT_NE(sprite->background, nullptr);
}

struct Position {
    const char* where;
    int x, y;
};

// For 16 x 16 sprites on a 200-row surface.
constexpr Position half_off[] = {
    {"half off the left", -8, 50},    {"half off the right", 312, 50},  {"half off the top", 100, -8},
    {"half off the bottom", 100, 192}, {"off the top-left", -8, -8},     {"off the bottom-right", 312, 192},
    {"one column on the left", -15, 3}, {"one row at the bottom", 3, 199}, {"wholly off the left", -16, 50},
    {"wholly off the right", 320, 50},  {"wholly below", 10, 200},        {"far off", -32768, -32768},
    {"wholly on", 40, 40},
};

// The sprite at (x, y) on a 64 KiB canvas of `lines` rows must be the sprite
// as sprite_draw puts it whole on `screen` at (150, 90), cropped to the
// surface; every other byte of the canvas keeps the backdrop.
void expect_cropped_draw(Sprite* sprite, const Position& at, std::uint16_t lines) {
    // A 16 x 16 sprite here ends at column 165 and row 105, well inside the screen, so the
    // reference picture is never clipped.
    constexpr int whole_x = 150, whole_y = 90;
    // The screen gets the same backdrop as the canvas. Transparent pixels then leave 200 in both,
    // and one comparison serves opaque and transparent pixels alike.
    std::fill(screen, screen + 65'536, backdrop);
    sprite->x = whole_x;
    sprite->y = whole_y;
    sprite_draw(sprite);

    std::vector<std::uint8_t> canvas(65'536, backdrop);
    sprite->x = static_cast<std::int16_t>(at.x);
    sprite->y = static_cast<std::int16_t>(at.y);
    surface_sprite_draw(Surface{canvas.data(), lines}, sprite);
    // The scan runs past the surface's last row to the end of the 64 KiB, so a write below the
    // bottom edge is caught as well as one in a wrong column.
    for (int i = 0; i < 65'536; ++i) {
        const int x = i % 320, y = i / 320;
        const bool covered = y < lines && x >= at.x && x < at.x + sprite_width && y >= at.y && y < at.y + sprite_height;
        // Both positions are reduced to the same sprite pixel. With the sprite at (-8, 50), canvas
        // pixel (0, 50) is compared with screen pixel (158, 90), which is column 8, row 0 of the
        // sprite.
        const std::uint8_t want = covered ? screen[(whole_y + y - at.y) * 320 + whole_x + x - at.x] : backdrop;
        ASSERT_EQ(canvas[i], want) << at.where << ": (" << x << ", " << y << ")";
    }
}

TEST(SurfaceSprite, APartlyHiddenSpriteDrawsItsVisiblePart) {
    GuestMachine guest;
    guest.run([] {
        Sprite sprite;
        ASSERT_NO_FATAL_FAILURE(make_sprite(&sprite));
        for (const Position& at : half_off) expect_cropped_draw(&sprite, at, 200);
        sprite_free(&sprite);
    });
}

TEST(SurfaceSprite, OtherSizesClipByTheirOwnWidthAndHeight) {
    GuestMachine guest;
    guest.run([] {
        // The size is set before make_sprite, whose pattern loops read it; expect_cropped_draw
        // takes the covered area from the same two variables.
        sprite_width = 5;
        sprite_height = 3;
        Sprite sprite;
        ASSERT_NO_FATAL_FAILURE(make_sprite(&sprite));
        // At x = 317 three of the five columns fit, and at y = 8 two of the three rows do.
        constexpr Position positions[] = {
            {"left", -2, 4}, {"right", 317, 4}, {"top", 9, -1}, {"bottom", 9, 8}, {"gone right", 320, 4},
        };
        // With only 10 rows, the lower edge has to come from the surface's own line count: row 10
        // exists in the canvas memory but must stay backdrop.
        for (const Position& at : positions) expect_cropped_draw(&sprite, at, 10);
        sprite_free(&sprite);
    });
}

TEST(SurfaceSprite, SaveAndRestoreCoverOnlyTheVisiblePart) {
    GuestMachine guest;
    guest.run([] {
        Sprite sprite;
        ASSERT_NO_FATAL_FAILURE(make_sprite(&sprite));
        std::vector<std::uint8_t> canvas(65'536);
        // Neighbouring bytes differ, and so do bytes one row apart (320 * 7 leaves 232 modulo
        // 251), so a save or restore shifted by a column or a row does not match.
        for (int i = 0; i < 65'536; ++i) canvas[i] = static_cast<std::uint8_t>(i * 7 % 251);
        const std::vector<std::uint8_t> before = canvas;
        const Surface s{canvas.data(), 200};
        for (const Position& at : half_off) {
            constexpr std::uint8_t sentinel = 0xEE;
            // Refilled for each position, so that bytes saved at the previous one cannot pass for
            // this one's.
            std::fill(sprite.background, sprite.background + 257, sentinel);
            sprite.x = static_cast<std::int16_t>(at.x);
            sprite.y = static_cast<std::int16_t>(at.y);
            surface_sprite_save_bg(s, &sprite);
            for (int r = 0; r < 16; ++r) {
                for (int c = 0; c < 16; ++c) {
                    const int x = at.x + c, y = at.y + r;
                    const bool visible = x >= 0 && x < 320 && y >= 0 && y < 200;
                    // Saved pixels keep their place in the full 16 x 16 block instead of being
                    // packed together. At (-8, 50), background[8] holds canvas byte 16,000, while
                    // background[0] to background[7] keep the sentinel.
                    ASSERT_EQ(sprite.background[r * 16 + c], visible ? before[y * 320 + x] : sentinel)
                        << at.where << ": sprite pixel (" << c << ", " << r << ")";
                }
            }
            // The draw comes between save and restore, so the restore has real changes to undo. If
            // it also copied hidden pixels, sentinel bytes would turn up on the canvas.
            surface_sprite_draw(s, &sprite);
            surface_sprite_restore_bg(s, &sprite);
            ASSERT_EQ(canvas, before) << at.where << ": draw and restore leave the surface as it was";
        }
        sprite_free(&sprite);
    });
}

TEST(SurfaceSprite, MissingBlocksAreSkipped) {
    GuestMachine guest;
    guest.run([] {
        Sprite sprite;
        ASSERT_NO_FATAL_FAILURE(make_sprite(&sprite));
        std::vector<std::uint8_t> canvas(65'536, backdrop);
        sprite.x = -4;
        sprite.y = -4;
        // The sprite is complete here and only the surface memory is absent, so returning without
        // a crash is what these two calls have to show.
        surface_sprite_draw(Surface{nullptr, 200}, &sprite);
        surface_sprite_save_bg(Surface{nullptr, 200}, &sprite);
        sprite.current = 1;  // an empty slot
        surface_sprite_draw(Surface{canvas.data(), 200}, &sprite);
        sprite.current = 24;  // past the slots
        surface_sprite_draw(Surface{canvas.data(), 200}, &sprite);
        EXPECT_EQ(std::count(canvas.begin(), canvas.end(), backdrop), 65'536);
        // The blocks are freed while the pointer still names them; clearing it first would lose
        // the background block.
        sprite_free(&sprite);
        sprite.background = nullptr;
        surface_sprite_restore_bg(Surface{canvas.data(), 200}, &sprite);
        EXPECT_EQ(std::count(canvas.begin(), canvas.end(), backdrop), 65'536);
    });
}

}  // namespace
