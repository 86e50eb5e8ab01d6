// Sprites: twelve balls bouncing around the screen and off each other. Each
// flies until it is half off an edge before it turns, and the clipped sprite
// call draws only the part that is still on the screen, so nothing wraps
// round to the other side. Two balls that meet swap their speeds and flash.
// Any key ends it, and so does twenty seconds.
#include <drowsmere/toolkit.h>

#include "example_start.h"

#include <cstdint>
#include <utility>

using namespace drowsmere;

namespace {

constexpr int frames = 70 * 20;  // twenty seconds at 70 retraces a second
constexpr int ball_count = 12;
constexpr int flash_frames = 10;
constexpr std::uint8_t sky = 1;
constexpr std::uint8_t first_shade = 16;  // 16-31: the ball, dark rim to bright middle
constexpr std::uint8_t first_flash = 32;  // 32-47: the same ball, white hot

struct Ball {
    Sprite sprite;
    int dx, dy;  // pixels a frame
    int flash;   // frames left to show the flash frame
};

void load_palette() {
    const DacColour sky_colour{6, 8, 20};
    set_dac_entry(sky, &sky_colour);
    for (int i = 0; i < 16; ++i) {
        const auto level = static_cast<std::uint8_t>(20 + i * 43 / 15);
        const DacColour shade{level, static_cast<std::uint8_t>(level / 3), static_cast<std::uint8_t>(i * 2)};
        const DacColour flash{63, 63, level};
        set_dac_entry(static_cast<std::uint8_t>(first_shade + i), &shade);
        set_dac_entry(static_cast<std::uint8_t>(first_flash + i), &flash);
    }
}

// A shaded ball in sprite-sheet cell (column, 0): cells are 17 pixels apart,
// one pixel in from a grid line. Pixels left at 0 are transparent.
void draw_ball_cell(Surface sheet, int column, std::uint8_t first) {
    const int left = column * 17 + 1;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Twice the distance from the middle, so the sums stay whole.
            const int dx = 2 * x - 15, dy = 2 * y - 15;
            const int distance_squared = dx * dx + dy * dy;
            if (distance_squared > 15 * 15) continue;
            const int brightness = 15 - distance_squared * 15 / (15 * 15);
            surface_put_pixel(sheet, static_cast<std::int16_t>(left + x), static_cast<std::int16_t>(1 + y),
                              static_cast<std::uint8_t>(first + brightness));
        }
}

int random_speed() {
    const int speed = 1 + static_cast<int>(next_random() % 3);
    return next_random() % 2 == 0 ? speed : -speed;
}

// Turns a ball round once it is half off an edge, and only while it is still
// going out, so it never sticks there.
void move(Ball& ball) {
    Sprite& s = ball.sprite;
    const int half_width = sprite_width / 2, half_height = sprite_height / 2;
    s.x = static_cast<std::int16_t>(s.x + ball.dx);
    s.y = static_cast<std::int16_t>(s.y + ball.dy);
    if ((s.x < -half_width && ball.dx < 0) || (s.x > 320 - half_width && ball.dx > 0)) ball.dx = -ball.dx;
    if ((s.y < -half_height && ball.dy < 0) || (s.y > 200 - half_height && ball.dy > 0)) ball.dy = -ball.dy;
}

// Balls of the same weight that meet head on swap their speeds; only balls
// coming closer do, or two that still overlap would swap back and forth.
void bounce_apart(Ball& a, Ball& b) {
    if (!sprite_collide(&a.sprite, &b.sprite)) return;
    const int closing = (b.sprite.x - a.sprite.x) * (b.dx - a.dx) + (b.sprite.y - a.sprite.y) * (b.dy - a.dy);
    if (closing >= 0) return;
    std::swap(a.dx, b.dx);
    std::swap(a.dy, b.dy);
    a.flash = b.flash = flash_frames;
}

}  // namespace

int dos_main() {
    // The balls are drawn into a picture used as a sprite sheet, with the same
    // clipped calls that draw on the screen.
    Picture sheet{};
    picture_alloc(&sheet);
    if (sheet.pixels == nullptr) return 1;  // picture_alloc has said why
    if (!start_example()) return 1;
    const Surface sheet_surface{sheet.pixels, 200};
    surface_fill_rect(sheet_surface, 0, 0, 319, 199, 0);
    draw_ball_cell(sheet_surface, 0, first_shade);
    draw_ball_cell(sheet_surface, 1, first_flash);

    Ball balls[ball_count];
    for (Ball& ball : balls) {
        // One draw a statement: the order of a call's arguments is up to the
        // compiler, and every build must place the balls alike.
        const auto x = static_cast<std::int16_t>(next_random() % 300);
        const auto y = static_cast<std::int16_t>(next_random() % 180);
        sprite_init(&ball.sprite, x, y, 0, 0, 0, 0);
        sprite_grab_frame(&sheet, &ball.sprite, 0, 0, 0);
        sprite_grab_frame(&sheet, &ball.sprite, 1, 1, 0);
        ball.dx = random_speed();
        ball.dy = random_speed();
        ball.flash = 0;
    }
    picture_free(&sheet);  // the frames are copies

    load_palette();
    // Made after dbuf_alloc: a surface holds the block the buffer has now.
    const Surface target = surface_of(double_buffer);
    for (int frame = 0; frame < frames && !key_waiting(); ++frame) {
        for (Ball& ball : balls) move(ball);
        for (int i = 0; i < ball_count; ++i)
            for (int j = i + 1; j < ball_count; ++j) bounce_apart(balls[i], balls[j]);
        dbuf_clear(sky);
        for (Ball& ball : balls) {
            ball.sprite.current = ball.flash > 0 ? 1 : 0;
            if (ball.flash > 0) --ball.flash;
            surface_sprite_draw(target, &ball.sprite);
        }
        wait_retrace();
        dbuf_present(double_buffer.block);
    }

    for (Ball& ball : balls) sprite_free(&ball.sprite);
    dbuf_free();
    set_video_mode(0x03);
    return 0;
}
