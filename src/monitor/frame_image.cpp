/*
 * Turns a scan-out's memory into one palette index per dot, and turns indices into packed colours
 * for the callers that need them. frame_image picks the path by mode: graphics memory is copied as
 * it stands, while text cells are drawn dot by dot through the font, with the cursor laid over
 * them. Colours stay out of the pixels until a converter such as rgba_pixels looks them up in the
 * palette.
 */
#include "monitor/frame_image.h"

#include <algorithm>

#include "pc/font9x16.h"
#include "pc/text_cursor.h"
#include "pc/video_card.h"

namespace host {

std::array<Rgb8, 256> expand_palette(const pc::Palette& palette) {
    std::array<Rgb8, 256> out{};
    // A component of 32 becomes 128 | 2 = 130.
    for (std::size_t i = 0; i < 256; ++i)
        out[i] = {expand_component(palette[i].red), expand_component(palette[i].green), expand_component(palette[i].blue)};
    return out;
}

// Red 255, green 128 and blue 0 give 0x00FF8000; the top byte stays zero.
std::array<std::uint32_t, 256> xrgb_palette(const std::array<Rgb8, 256>& palette) {
    std::array<std::uint32_t, 256> out{};
    for (std::size_t i = 0; i < 256; ++i)
        out[i] = (std::uint32_t{palette[i].red} << 16) | (std::uint32_t{palette[i].green} << 8) | palette[i].blue;
    return out;
}

void packed_rgb(std::span<const std::uint8_t> pixels, const std::array<Rgb8, 256>& palette, std::vector<std::uint8_t>& rgb) {
    // A caller that passes the same vector for each frame pays for its allocation once, as later
    // calls find the size already right.
    rgb.resize(pc::graphics_bytes * 3);
    for (std::size_t i = 0; i < pc::graphics_bytes; ++i) {
        const Rgb8 c = palette[pixels[i]];
        rgb[i * 3] = c.red;
        rgb[i * 3 + 1] = c.green;
        rgb[i * 3 + 2] = c.blue;
    }
}

namespace {

// The cursor overwrites the cell's last scan lines in the character's own
// colour, so on a blank cell it shows in the colour text would be typed in.
void draw_cursor(const pc::ScanOut& frame, IndexedImage& image) {
    const int row = frame.cursor_row, column = frame.cursor_column;
    // A position off the page draws nothing, which also keeps the cell and dot offsets below
    // inside the page.
    if (!pc::cursor_lit(frame.retrace) || row < 0 || row >= pc::text_rows || column < 0 || column >= pc::text_columns) return;
    // A cell takes two bytes, the character and then its attribute: row 1, column 2 is cell 82,
    // with its character at byte 164 and its attribute at 165.
    const std::size_t cell = static_cast<std::size_t>(row * pc::text_columns + column) * 2;
    const std::uint8_t foreground = frame.memory[cell + 1] & 0x0F;
    for (int y = pc::cursor_first_scan_line; y <= pc::cursor_last_scan_line; ++y) {
        std::uint8_t* out = &image.pixels[static_cast<std::size_t>((row * pc::text_cell_height + y) * image.width +
                                                                   column * pc::text_cell_width)];
        std::fill_n(out, pc::text_cell_width, foreground);
    }
}

// The 80x25 page as the card's character generator scans it out: 9x16 cells.
void draw_text_page(const pc::ScanOut& frame, IndexedImage& image) {
    for (int row = 0; row < pc::text_rows; ++row) {
        for (int column = 0; column < pc::text_columns; ++column) {
            const std::size_t cell = static_cast<std::size_t>(row * pc::text_columns + column) * 2;
            const std::uint8_t code = frame.memory[cell];
            const std::uint8_t attribute = frame.memory[cell + 1];
            // Attribute 0x9E gives foreground 14 and background 1: 0x9E >> 4 is 9, and the mask
            // takes off the 8.
            const std::uint8_t foreground = attribute & 0x0F;
            const std::uint8_t background = (attribute >> 4) & 0x07;  // bit 7 is blink, not colour
            for (int y = 0; y < pc::text_cell_height; ++y) {
                const std::uint16_t bits = pc::text_cell_row(code, y);
                std::uint8_t* out = &image.pixels[static_cast<std::size_t>((row * pc::text_cell_height + y) * image.width +
                                                                           column * pc::text_cell_width)];
                // Bit 8 is the cell's leftmost dot and bit 0 its ninth, so the mask moves right
                // along with x.
                for (int x = 0; x < pc::text_cell_width; ++x) out[x] = (bits & (0x100 >> x)) ? foreground : background;
            }
        }
    }
    // The cursor goes last because the loop above writes every dot of each cell and would wipe it
    // out.
    draw_cursor(frame, image);
}

}  // namespace

IndexedImage frame_image(const pc::ScanOut& frame) {
    IndexedImage image;
    // Without a palette the image keeps its zeroed one, and every index shows as black.
    if (frame.palette) image.palette = expand_palette(*frame.palette);
    if (frame.mode == pc::mode_320x200x256) {
        image.width = 320;
        image.height = 200;
        // The frame must hold at least graphics_bytes here; anything after them is left out of the
        // picture.
        image.pixels.assign(frame.memory.begin(), frame.memory.begin() + pc::graphics_bytes);
    } else {
        image.width = frame_text_width;
        image.height = frame_text_height;
        // Sized in full beforehand, since the drawing writes dots in place by offset and does not
        // append.
        image.pixels.assign(static_cast<std::size_t>(image.width * image.height), 0);
        draw_text_page(frame, image);
    }
    return image;
}

void rgba_pixels(const IndexedImage& image, std::vector<std::uint8_t>& rgba) {
    rgba.resize(image.pixels.size() * 4);
    auto out = rgba.begin();
    for (const std::uint8_t index : image.pixels) {
        const Rgb8 colour = image.palette[index];
        *out++ = colour.red;
        *out++ = colour.green;
        *out++ = colour.blue;
        *out++ = 0xFF;
    }
}

}  // namespace host
