// Sprites: records, frames cut from a sheet, backgrounds, drawing, collision
// and the scaled drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "pc/platform.h"
#include "support/guest_run.h"
#include "toolkit/frame_buffer.h"
#include "toolkit/hardware.h"
#include "toolkit/sprite.h"

using namespace drowsmere;

namespace {

using testing_support::GuestMachine;

// Lies just below the 10 to 255 that frame_value gives, so counting pixels of this value counts
// those that nothing was drawn on.
constexpr std::uint8_t backdrop = 9;

// Nearly distinct values, never 0 nor the backdrop, so a pixel in the wrong place shows.
std::uint8_t frame_value(int column, int row) { return static_cast<std::uint8_t>(10 + (column + 16 * row) % 246); }

// Runs `body` on a fresh machine with a 200-line double buffer and mode 13h.
template <typename Body>
void with_guest(GuestMachine& guest, Body body) {
    // The mode is set and the buffer allocated before the body, as the tests write to both
    // surfaces. A failed ASSERT only leaves this lambda: the body is then skipped, and the test
    // goes on after with_guest with a failure recorded.
    guest.run([&] {
        set_video_mode(0x13);
        ASSERT_TRUE(dbuf_alloc(200));
        body();
        dbuf_free();
    });
}

// A sprite whose frame 0 is frame_value, written straight into a block.
Sprite sprite_with_frame(std::int16_t x, std::int16_t y) {
    Sprite s;
    // Must come before the frame is stored, because sprite_init sets all frame slots to null.
    sprite_init(&s, x, y, 0, 0, 0, 0);
    // The block is 257 bytes, the size sprite_grab_frame also takes, and sprite_free gives it
    // back. frame_count stays 0, which drawing does not mind.
    s.frames[0] = pc::dos_allocate(16 * 16 + 1);
    for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 16; ++column) s.frames[0][row * 16 + column] = frame_value(column, row);
    return s;
}

TEST(SpriteInit, FillsTheRecordAndTakesABackgroundBlock) {
    GuestMachine guest;
    with_guest(guest, [&] {
        Sprite s;
        // Fills the record with junk first, so a field that sprite_init failed to set would not
        // pass as a zero.
        std::fill_n(reinterpret_cast<std::uint8_t*>(&s), sizeof s, std::uint8_t{0xEE});
        sprite_init(&s, -5, 120, 11, 22, 33, 44);
        EXPECT_EQ(s.x, -5);
        EXPECT_EQ(s.previous_x, -5);
        EXPECT_EQ(s.y, 120);
        EXPECT_EQ(s.previous_y, 120);
        EXPECT_EQ(s.width, 16);
        EXPECT_EQ(s.height, 16);
        // The third and fourth words go crosswise.
        EXPECT_EQ(s.user[0], 11);
        EXPECT_EQ(s.user[1], 22);
        EXPECT_EQ(s.user[2], 44);
        EXPECT_EQ(s.user[3], 33);
        EXPECT_EQ(s.current, 0);
        EXPECT_EQ(s.frame_count, 0);
        EXPECT_EQ(s.reserved, 0);
        for (const std::uint8_t* frame : s.frames) EXPECT_EQ(frame, nullptr);
        ASSERT_NE(s.background, nullptr);
        // 16 x 16 pixels and one byte more.
        EXPECT_EQ(guest.machine.memory().size_of(s.background), 257u);

        // Measured as a difference, because the double buffer is in use as well.
        const std::uint32_t before = guest.machine.memory().in_use();
        sprite_free(&s);
        EXPECT_EQ(before - guest.machine.memory().in_use(), 257u);
    });
}

TEST(SpriteGrabFrame, CutsTheCellBelowAndRightOfItsGridLines) {
    GuestMachine guest;
    with_guest(guest, [&] {
        Picture sheet;
        ASSERT_NE(sheet.pixels = pc::dos_allocate(picture_block_bytes), nullptr);
        // Neighbours differ by 7 across and by 3 down, modulo 256, so a cut that is off by one
        // pixel either way shows.
        for (int i = 0; i < 64'000; ++i) sheet.pixels[i] = static_cast<std::uint8_t>((i % 320) * 7 + (i / 320) * 3);

        Sprite s;
        sprite_init(&s, 0, 0, 0, 0, 0, 0);
        struct Cell {
            std::uint16_t slot, column, row;
            // Cells lie 17 pixels apart, 16 of frame and one of grid line, so the first pixel is
            // at 17 * cell + 1: column 3 gives 52 and row 2 gives 35.
            int left, top;  // the frame's first pixel on the sheet
        };
        constexpr Cell cells[] = {{0, 0, 0, 1, 1}, {1, 1, 0, 18, 1}, {2, 0, 1, 1, 18}, {23, 3, 2, 52, 35}};
        for (const Cell& c : cells) {
            sprite_grab_frame(&sheet, &s, c.slot, c.column, c.row);
            const std::uint8_t* frame = s.frames[c.slot];
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(guest.machine.memory().size_of(frame), 257u);
            for (int row = 0; row < 16; ++row)
                for (int column = 0; column < 16; ++column)
                    ASSERT_EQ(frame[row * 16 + column], sheet.pixels[(c.top + row) * 320 + c.left + column])
                        << "cell (" << c.column << ", " << c.row << ") pixel (" << column << ", " << row << ")";
        }
        // Counts the frames grabbed, not the highest slot used, which is 23 here.
        EXPECT_EQ(s.frame_count, 4);

        // Grabbing into an occupied slot gives the old frame back; slots past 23 do not exist.
        const std::uint32_t in_use = guest.machine.memory().in_use();
        // The old 257 bytes go back and 257 new ones are taken, so the total stays the same while
        // the pixels change. Cell (2, 2) starts at 17 * 2 + 1 = 35 both ways.
        sprite_grab_frame(&sheet, &s, 0, 2, 2);
        EXPECT_EQ(guest.machine.memory().in_use(), in_use);
        EXPECT_EQ(s.frames[0][0], sheet.pixels[35 * 320 + 35]);
        sprite_grab_frame(&sheet, &s, 24, 0, 0);
        EXPECT_EQ(guest.machine.memory().in_use(), in_use);

        sprite_free(&s);
        pc::dos_release(sheet.pixels);
        // 64,320 bytes are 201 rows of 320. Reaching that figure shows that sprite_free gave back
        // all the frames along with the background.
        EXPECT_EQ(guest.machine.memory().in_use(), 64'320u) << "only the double buffer is left";
    });
}

// A surface and the sprite operations on it.
struct Surface {
    const char* name;
    // A function rather than a pointer, because the table is built before any guest runs; the
    // address has to be asked for once the mode is set and the buffer allocated.
    std::uint8_t* (*pixels)();
    void (*save)(Sprite*);
    void (*restore)(const Sprite*);
    void (*draw)(const Sprite*);
};

const Surface surfaces[] = {
    {"screen", [] { return screen; }, sprite_save_bg, sprite_restore_bg, sprite_draw},
    {"double buffer", [] { return double_buffer.block; }, dbuf_sprite_save_bg, dbuf_sprite_restore_bg,
     dbuf_sprite_draw},
};

// Runs `check` on each surface, filled with the backdrop, with a fresh sprite at (x, y).
template <typename Check>
void on_each_surface(std::int16_t x, std::int16_t y, Check check) {
    // Each surface gets its own sprite, so what a check does to one, such as emptying a pixel or
    // dropping the background, does not carry over to the next.
    for (const Surface& surface : surfaces) {
        std::uint8_t* pixels = surface.pixels();
        std::fill(pixels, pixels + 64'000, backdrop);
        Sprite s = sprite_with_frame(x, y);
        check(surface, pixels, s);
        sprite_free(&s);
    }
}

TEST(SpriteDraw, ZeroPixelsLeaveTheSurfaceAlone) {
    GuestMachine guest;
    with_guest(guest, [&] {
        on_each_surface(100, 50, [](const Surface& surface, const std::uint8_t* pixels, Sprite& s) {
            s.frames[0][3 * 16 + 4] = 0;  // a hole at (4, 3)
            s.frames[0][15 * 16 + 15] = 0;
            surface.draw(&s);
            // Goes one pixel beyond the sprite on each side, so drawing that spills over its edge
            // is seen.
            for (int row = -1; row <= 16; ++row) {
                for (int column = -1; column <= 16; ++column) {
                    const bool inside = row >= 0 && row < 16 && column >= 0 && column < 16;
                    // A place outside the sprite is treated like a hole: both must show the
                    // backdrop.
                    const std::uint8_t value = inside ? s.frames[0][row * 16 + column] : 0;
                    EXPECT_EQ(pixels[(50 + row) * 320 + 100 + column], value ? value : backdrop)
                        << surface.name << " (" << column << ", " << row << ")";
                }
            }
        });
    });
}

TEST(SpriteBlocks, AMissingFrameOrBackgroundIsNeverUsed) {
    GuestMachine guest;
    with_guest(guest, [&] {
        on_each_surface(10, 10, [](const Surface& surface, const std::uint8_t* pixels, Sprite& s) {
            s.current = 1;  // an empty slot
            surface.draw(&s);
            // Slots run from 0 to 23, so this is the first index with no slot behind it.
            s.current = 24;  // past the slots
            surface.draw(&s);
            dbuf_sprite_draw_scaled(&s, 16.0f);
            // Released before the pointer is cleared, or the block would have no owner left to
            // free it. After that, save has nowhere to write and restore nothing to read, and both
            // must do nothing.
            pc::dos_release(s.background);
            s.background = nullptr;
            surface.save(&s);
            surface.restore(&s);
            EXPECT_EQ(std::count(pixels, pixels + 64'000, backdrop), 64'000) << surface.name;
        });
    });
}

TEST(SpriteBackground, SaveThenRestoreLeavesTheSurfaceAsItWas) {
    struct Place {
        std::int16_t x, y;
    };
    // The last one reaches past row 199 and wraps round the window's end.
    constexpr Place places[] = {{0, 0}, {152, 92}, {304, 184}, {310, 199}, {-8, 3}};
    GuestMachine guest;
    with_guest(guest, [&] {
        for (const Surface& surface : surfaces) {
            std::uint8_t* pixels = surface.pixels();
            // Adding the high byte keeps the pattern from repeating every 256 bytes, so a piece of
            // background put back at the wrong offset is likely to differ. All 64 KiB are filled
            // because one place wraps round.
            for (int i = 0; i < 65'536; ++i) pixels[i] = static_cast<std::uint8_t>(i * 31 + (i >> 8));
            const std::vector<std::uint8_t> before(pixels, pixels + 65'536);
            for (const Place& p : places) {
                Sprite s = sprite_with_frame(p.x, p.y);
                // The order is the one a program needs: saving after the draw would store the
                // sprite itself as background.
                surface.save(&s);
                surface.draw(&s);
                // Without this check the test would pass even if nothing had been drawn.
                EXPECT_NE(std::vector<std::uint8_t>(pixels, pixels + 65'536), before) << "the sprite shows";
                surface.restore(&s);
                EXPECT_EQ(std::vector<std::uint8_t>(pixels, pixels + 65'536), before)
                    << surface.name << " at (" << p.x << ", " << p.y << ")";
                sprite_free(&s);
            }
        }
    });
}

TEST(SpriteCollide, OverlapMustExceedAnEighthOfTheSize) {
    struct Case {
        std::int16_t dx, dy;
        int collide;
    };
    // 16-pixel sprites: the limit is 16 - 2 = 14 in each direction.
    constexpr Case cases[] = {
        {0, 0, 1},    {13, 0, 1},  {14, 0, 0},   {-13, 0, 1}, {-14, 0, 0}, {0, 13, 1},
        {0, 14, 0},   {0, -13, 1}, {0, -14, 0},  {13, 13, 1}, {13, 14, 0}, {14, 13, 0},
        {200, 0, 0},
    };
    GuestMachine guest;
    with_guest(guest, [&] {
        Sprite a, b;
        sprite_init(&a, 100, 80, 0, 0, 0, 0);
        sprite_init(&b, 0, 0, 0, 0, 0, 0);
        for (const Case& c : cases) {
            // Only the distance counts. At 13 apart the sprites share 3 pixels, more than an
            // eighth of 16, and collide; at 14 they share exactly 2 and do not.
            b.x = static_cast<std::int16_t>(a.x + c.dx);
            b.y = static_cast<std::int16_t>(a.y + c.dy);
            EXPECT_EQ(sprite_collide(&a, &b), c.collide) << c.dx << ", " << c.dy;
            // The answer must not depend on which sprite comes first, so each offset is also tried
            // from the other side.
            EXPECT_EQ(sprite_collide(&b, &a), c.collide) << "swapped " << c.dx << ", " << c.dy;
        }
        sprite_free(&a);
        sprite_free(&b);
    });
}

TEST(SpriteDrawScaled, SizesEightSixteenAndThirtyTwo) {
    struct Case {
        float size;
        int side;
        // For size 32, square column 7 shows frame column 3 and square row 5 shows frame row 2,
        // which is byte 2 * 16 + 3 = 35.
        int (*source)(int);  // the frame column (row) a square column (row) shows
    };
    const Case cases[] = {
        {16.0f, 16, [](int d) { return d; }},      // 1:1
        {32.0f, 32, [](int d) { return d / 2; }},  // each frame pixel 2 x 2
        {8.0f, 8, [](int d) { return d * 2; }},    // every second pixel of every second row
    };
    GuestMachine guest;
    with_guest(guest, [&] {
        for (const Case& c : cases) {
            dbuf_clear(backdrop);
            std::fill(screen, screen + 64'000, backdrop);
            Sprite s = sprite_with_frame(60, 40);
            // Scaling must keep the hole: one pixel at sizes 8 and 16, a 2 x 2 gap at size 32.
            s.frames[0][0] = 0;  // a transparent corner
            dbuf_sprite_draw_scaled(&s, c.size);
            for (int row = -1; row <= c.side; ++row) {
                for (int column = -1; column <= c.side; ++column) {
                    const bool inside = row >= 0 && row < c.side && column >= 0 && column < c.side;
                    std::uint8_t want = backdrop;
                    if (inside) {
                        const std::uint8_t v = s.frames[0][c.source(row) * 16 + c.source(column)];
                        if (v) want = v;
                    }
                    ASSERT_EQ(double_buffer.block[(40 + row) * 320 + 60 + column], want)
                        << "size " << c.size << " (" << column << ", " << row << ")";
                }
            }
            EXPECT_EQ(std::count(screen, screen + 64'000, backdrop), 64'000) << "only the double buffer is drawn on";
            sprite_free(&s);
        }
    });
}

TEST(SpriteDrawScaled, SidesAreTruncatedAndTinySizesDrawNothing) {
    struct Case {
        float size;
        int side;
    };
    // NaN has a place of its own here: it compares false with every limit, and C++ leaves its
    // conversion to an integer undefined, so it has to be ruled out before any truncation.
    const Case cases[] = {{12.9f, 12}, {1.0f, 1}, {0.99f, 0}, {0.0f, 0}, {-4.0f, 0}, {std::nanf(""), 0}};
    GuestMachine guest;
    with_guest(guest, [&] {
        for (const Case& c : cases) {
            dbuf_clear(backdrop);
            Sprite s = sprite_with_frame(0, 0);
            dbuf_sprite_draw_scaled(&s, c.size);
            // Works because the frame has no zero and no backdrop value, so each pixel drawn
            // counts. Size 12.9 gives side 12 and 144 pixels.
            const long drawn = 64'000 - std::count(double_buffer.block, double_buffer.block + 64'000, backdrop);
            EXPECT_EQ(drawn, c.side * c.side) << "size " << c.size;
            // The count alone would allow any shape of that area; the last column and the last
            // row, both filled, pin it to a square from (0, 0). With side 0 the loop does not run,
            // so no index falls below the block.
            for (int d = 0; d < c.side; ++d) {
                EXPECT_NE(double_buffer.block[d * 320 + c.side - 1], backdrop) << "size " << c.size;
                EXPECT_NE(double_buffer.block[(c.side - 1) * 320 + d], backdrop) << "size " << c.size;
            }
            sprite_free(&s);
        }
    });
}

}  // namespace
