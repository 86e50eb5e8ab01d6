// Keys: a square steered with the arrow keys, and every keystroke typed.
// key_down says which arrows are held right now, so the square glides for as
// long as one is down; peek_key and read_key take the keystrokes out of the
// BIOS buffer one by one, so none is lost and none is seen twice. Esc ends
// it, and so does a minute.
#include <drowsmere/toolkit.h>

#include "example_start.h"

#include <cstdint>
#include <cstdio>

using namespace drowsmere;

namespace {

constexpr int frames = 70 * 60;  // a minute at the VGA's 70 retraces a second
constexpr int side = 12;         // the square's size in pixels
constexpr int speed = 2;         // pixels a frame while an arrow is held

// Our own DAC entries, so the colours do not depend on the default palette.
constexpr std::uint8_t sky = 1, ink = 2, square_colour = 3, held = 4, idle = 5;

void load_palette() {
    const DacColour colours[] = {{4, 6, 16}, {63, 63, 63}, {63, 48, 8}, {16, 56, 16}, {14, 16, 26}};
    for (std::uint8_t i = 0; i < 5; ++i) set_dac_entry(static_cast<std::uint8_t>(sky + i), &colours[i]);
}

// The last characters typed, as a line of text; the oldest drops off the left.
struct TypedLine {
    char text[33] = {};  // 32 characters: what fits right of the label
    int length = 0;
};

void add_character(TypedLine& line, char c) {
    if (line.length == 32) {
        for (int i = 0; i < 31; ++i) line.text[i] = line.text[i + 1];
        --line.length;
    }
    line.text[line.length++] = c;
    line.text[line.length] = '\0';
}

// One arrow of the little keyboard in the corner: lit while its key is held.
void draw_arrow(Surface target, int x, int y, std::uint8_t scan, const char* label) {
    surface_fill_rect(target, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                      static_cast<std::int16_t>(x + 15), static_cast<std::int16_t>(y + 15),
                      key_down(scan) ? held : idle);
    surface_draw_text(target, static_cast<std::int16_t>(x + 4), static_cast<std::int16_t>(y + 4), ink, label, true);
}

}  // namespace

int dos_main() {
    if (!start_example()) return 1;
    load_palette();

    int x = 160 - side / 2, y = 90 - side / 2;
    std::uint16_t last_key = 0;
    TypedLine typed;
    bool escape = false;

    for (int frame = 0; frame < frames && !escape; ++frame) {
        // Take every keystroke that came since the last frame. peek_key never
        // waits, so the loop goes on drawing when nobody types; read_key would
        // stop and wait for the next key.
        while (peek_key(nullptr)) {
            last_key = read_key();
            const auto scan = static_cast<std::uint8_t>(last_key >> 8);
            const auto ascii = static_cast<char>(last_key & 0xFF);
            if (scan == pc::scan_escape) escape = true;
            else if (ascii >= ' ' && ascii <= '~') add_character(typed, ascii);
        }

        // A held arrow moves the square every frame, not once a keystroke: the
        // keystrokes of a held key come at the keyboard's repeat rate.
        if (key_down(pc::scan_left)) x -= speed;
        if (key_down(pc::scan_right)) x += speed;
        if (key_down(pc::scan_up)) y -= speed;
        if (key_down(pc::scan_down)) y += speed;
        x = x < 0 ? 0 : (x > 320 - side ? 320 - side : x);
        y = y < 24 ? 24 : (y > 200 - side ? 200 - side : y);

        const Surface target = surface_of(double_buffer);
        dbuf_clear(sky);
        char line[48];
        std::snprintf(line, sizeof line, "key %04X: scan %02X, ASCII %02X", last_key, last_key >> 8, last_key & 0xFF);
        surface_draw_text(target, 4, 4, ink, line, true);
        surface_draw_text(target, 4, 14, ink, "typed:", true);
        surface_draw_text(target, 60, 14, ink, typed.text, true);
        surface_fill_rect(target, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                          static_cast<std::int16_t>(x + side - 1), static_cast<std::int16_t>(y + side - 1),
                          square_colour);
        draw_arrow(target, 268, 164, pc::scan_up, "U");
        draw_arrow(target, 250, 182, pc::scan_left, "L");
        draw_arrow(target, 268, 182, pc::scan_down, "D");
        draw_arrow(target, 286, 182, pc::scan_right, "R");

        wait_retrace();
        dbuf_present(double_buffer.block);
    }

    dbuf_free();
    set_video_mode(0x03);
    dos_print("Keys: you typed \"");
    dos_print(typed.text);
    dos_print("\".\n");
    return 0;
}
