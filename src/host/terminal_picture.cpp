/*
 * Chooses how a picture can be shown in the terminal, where it goes, and builds the bytes that
 * draw it. choose_pixel_mode() settles on symbols, sixels or kitty graphics, picture_area() fits a
 * 4:3 area into the character cells, and draw_picture() has chafa render the image into that area.
 * Text pages take a separate path through draw_text_page(), without chafa. The drawing functions
 * return strings and write nothing themselves.
 */
#include "host/terminal_picture.h"

#include <chafa.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "pc/video_card.h"

namespace host {
namespace {

// Returns a pointer into the environment's own string, or null when the name is absent or there is
// no environment. The "=" must follow the name directly, so "TERM" does not match
// "TERM_PROGRAM=...".
const char* find(const char* const* environment, std::string_view name) {
    for (; environment && *environment; ++environment) {
        const std::string_view entry = *environment;
        if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=')
            return *environment + name.size() + 1;
    }
    return nullptr;
}

// Accepts null, so the result of find() can be passed straight in.
bool starts_with(const char* text, std::string_view prefix) { return text && std::string_view(text).rfind(prefix, 0) == 0; }

// Cell width over cell height; terminals that do not tell are taken as 1:2.
double cell_ratio(const TerminalSize& size) {
    // 800x480 pixels over 100x30 cells make cells of 8x16, a ratio of 0.5.
    if (size.pixel_width > 0 && size.pixel_height > 0)
        return (static_cast<double>(size.pixel_width) / size.columns) / (static_cast<double>(size.pixel_height) / size.rows);
    return 0.5;
}

void move_to(std::string& out, int row, int column) {
    out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

}  // namespace

PixelMode choose_pixel_mode(TerminalGraphics wanted, const TerminalSize& size, const char* const* environment) {
    const bool cells_known = size.pixel_width > 0 && size.pixel_height > 0;
    // This comes before the explicit wishes because draw_picture() works out the cell size in
    // pixels for sixels and kitty, and without the terminal's pixel size there is none to give.
    if (!cells_known || wanted == TerminalGraphics::symbols) return PixelMode::symbols;
    if (wanted == TerminalGraphics::sixels) return PixelMode::sixels;
    if (wanted == TerminalGraphics::kitty) return PixelMode::kitty;
    // Has to precede the tests below: inside tmux or screen, variables of the outer terminal can
    // still be set, though the multiplexer is what receives the output.
    if (find(environment, "TMUX") || starts_with(find(environment, "TERM"), "screen")) return PixelMode::symbols;
    const char* term = find(environment, "TERM");
    const char* program = find(environment, "TERM_PROGRAM");
    if (find(environment, "KITTY_WINDOW_ID") || starts_with(term, "xterm-kitty")) return PixelMode::kitty;
    if (starts_with(term, "foot") || starts_with(term, "mlterm") || starts_with(program, "WezTerm") ||
        starts_with(program, "mlterm"))
        return PixelMode::sixels;
    return PixelMode::symbols;
}

CellArea picture_area(const TerminalSize& size) {
    const double ratio = cell_ratio(size);
    int rows = size.rows;
    // Starts from the full height: 24 rows at ratio 0.5 give 24 * 4/3 / 0.5 = 64 columns, which in
    // an 80-column terminal start at column 8.
    int columns = static_cast<int>(std::lround(rows * (4.0 / 3.0) / ratio));
    if (columns > size.columns) {
        columns = size.columns;
        // Too wide, so the width leads and the formula is turned round: 40 columns at ratio 0.5
        // give 40 * 0.5 * 0.75 = 15 rows. At least one row and one column remain in a tiny
        // terminal.
        rows = std::max(1, static_cast<int>(std::lround(columns * ratio * 0.75)));
    }
    columns = std::max(1, columns);
    return {(size.columns - columns) / 2, (size.rows - rows) / 2, columns, rows};
}

std::string draw_picture(const IndexedImage& image, const CellArea& area, PixelMode mode, const TerminalSize& size) {
    // Chafa is given packed RGB, so the palette is resolved here, three bytes a pixel. The loop
    // runs over image.pixels, which must not hold more than width * height entries.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(image.width * image.height) * 3);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        const Rgb8 c = image.palette[image.pixels[i]];
        rgb[i * 3] = c.red;
        rgb[i * 3 + 1] = c.green;
        rgb[i * 3 + 2] = c.blue;
    }

    // All settings have to be made before chafa_canvas_new(), since the canvas keeps its own copy
    // of the configuration.
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, area.columns, area.rows);
    chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
    chafa_canvas_config_set_pixel_mode(config, mode == PixelMode::sixels  ? CHAFA_PIXEL_MODE_SIXELS
                                               : mode == PixelMode::kitty ? CHAFA_PIXEL_MODE_KITTY
                                                                          : CHAFA_PIXEL_MODE_SYMBOLS);
    if (mode != PixelMode::symbols)
        chafa_canvas_config_set_cell_geometry(config, size.pixel_width / size.columns, size.pixel_height / size.rows);
    // Whole blocks and halves keep the picture's edges where they are.
    ChafaSymbolMap* symbols = chafa_symbol_map_new();
    // Limits symbol mode to spaces and block characters.
    chafa_symbol_map_add_by_tags(symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE));
    chafa_canvas_config_set_symbol_map(config, symbols);
    chafa_canvas_config_set_optimizations(config, CHAFA_OPTIMIZATION_ALL);

    ChafaCanvas* canvas = chafa_canvas_new(config);
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, rgb.data(), image.width, image.height, image.width * 3);
    // This is a copy of the environment, owned here and freed once the detection is done.
    gchar** environment = g_get_environ();
    ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), environment);
    g_strfreev(environment);
    // What the terminal database does not list for a terminal (24-bit colour
    // for plain "xterm", say) comes from chafa's modern default.
    ChafaTermInfo* fallback = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
    chafa_term_info_supplement(info, fallback);
    chafa_term_info_unref(fallback);
    GString* printed = chafa_canvas_print(canvas, info);

    std::string out;
    // Only a view into printed, so it must not be used after g_string_free() below.
    const std::string_view text(printed->str, printed->len);
    if (mode == PixelMode::symbols) {
        // Each row goes to its own place, so the picture can stand centred.
        std::size_t start = 0;
        for (int row = 0; row < area.rows && start <= text.size(); ++row) {
            // The last line may lack a newline; end is then the text's size and start passes it,
            // which ends the loop. For "ab" and "cd" with a newline between, start goes 0, 3, 6.
            const std::size_t end = std::min(text.find('\n', start), text.size());
            move_to(out, area.row + row, area.column);
            out.append(text.substr(start, end - start));
            start = end + 1;
        }
    } else {
        // Sixel and kitty output is one image drawn from its top left corner, so it is not split
        // at newlines.
        move_to(out, area.row, area.column);
        out.append(text);
    }
    out += "\x1b[0m";

    // TRUE frees the characters as well; out already holds its own copy. The objects made above
    // are released here one by one.
    g_string_free(printed, TRUE);
    chafa_term_info_unref(info);
    chafa_canvas_unref(canvas);
    chafa_symbol_map_unref(symbols);
    chafa_canvas_config_unref(config);
    return out;
}

std::string draw_text_page(const pc::ScanOut& frame, const TerminalSize& size) {
    const std::array<Rgb8, 256> palette = expand_palette(*frame.palette);
    const int rows = std::min(pc::text_rows, size.rows);
    const int columns = std::min(pc::text_columns, size.columns);
    const int top = (size.rows - rows) / 2, left = (size.columns - columns) / 2;
    // Clears the whole terminal, so the margins around a centred page are blank.
    std::string out = "\x1b[0m\x1b[2J";
    for (int row = 0; row < rows; ++row) {
        move_to(out, top + row, left);
        // No attribute byte equals -1, so each row starts by setting its colours; after that a run
        // of cells with the same attribute pays for them once.
        int last_attribute = -1;
        for (int column = 0; column < columns; ++column) {
            // Steps by the page's full width even when fewer columns are shown, or the rows would
            // slide into each other. frame.memory has to reach the last cell shown.
            const std::size_t cell = static_cast<std::size_t>(row * pc::text_columns + column) * 2;
            const std::uint8_t code = frame.memory[cell];
            const std::uint8_t attribute = frame.memory[cell + 1];
            if (attribute != last_attribute) {
                // Attribute 0x1E means foreground 14 on background 1; the top bit is ignored here,
                // but a change in it still writes the colours again.
                const Rgb8 fg = palette[attribute & 0x0F], bg = palette[(attribute >> 4) & 0x07];
                out += "\x1b[38;2;" + std::to_string(fg.red) + ";" + std::to_string(fg.green) + ";" +
                       std::to_string(fg.blue) + ";48;2;" + std::to_string(bg.red) + ";" + std::to_string(bg.green) + ";" +
                       std::to_string(bg.blue) + "m";
                last_attribute = attribute;
            }
            // Only the printable ASCII glyphs have a sure counterpart in a terminal's font.
            out += (code >= 0x20 && code < 0x7F) ? static_cast<char>(code) : ' ';
        }
    }
    out += "\x1b[0m";
    return out;
}

}  // namespace host
