/*
 * Decides whether a picture can go out as pixel graphics and which rectangle of cells it fills.
 * The reported size is clamped, then fitted to 4:3 using the cell's own proportions, and the
 * choice of mode uses that same fit to turn down pictures too large in pixels. A refusal travels
 * as text, empty meaning none, and reaches the caller only when graphics were asked for by name.
 */
#include "host/terminal/terminal_picture.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "host/terminal/terminal_environment.h"

namespace host {
namespace {

constexpr int most_columns = 1000, most_rows = 500;
// A character cell is no smaller and no larger than this, and a picture in pixel graphics
// no larger than a 4K screen's height squared: beyond, the size reported is
// wrong, and believing it would allocate without bound.
constexpr int smallest_cell_width = 2, smallest_cell_height = 4;
constexpr int largest_cell_width = 256, largest_cell_height = 512;
constexpr int largest_picture_side = 4096;

// Cell width over cell height; terminals that do not tell are taken as 1:2.
double cell_ratio(const TerminalSize& size) {
    // This test also keeps zero columns or rows out of the divisions below.
    if (believable_cell_size(size))
        return (static_cast<double>(size.pixel_width) / size.columns) / (static_cast<double>(size.pixel_height) / size.rows);
    return 0.5;
}

const char* multiplexer(const char* const* environment) {
    const char* term = environment_value(environment, "TERM");
    // Checked before screen, because TERM inside tmux may itself start with "screen".
    if (environment_value(environment, "TMUX") || starts_with(term, "tmux")) return "tmux";
    if (starts_with(term, "screen")) return "screen";
    return nullptr;
}

// An empty result means that graphics can be used.
std::string why_not(const TerminalSize& size, const char* const* environment) {
    if (const char* name = multiplexer(environment))
        return std::string("inside ") + name + ", which does not pass pixel graphics on";
    if (size.pixel_width <= 0 || size.pixel_height <= 0) return "the terminal does not give the size of its cells in pixels";
    const TerminalSize usable = usable_size(size);
    const CellArea area = picture_area(usable);
    const long long width = static_cast<long long>(area.columns) * (size.pixel_width / size.columns);
    const long long height = static_cast<long long>(area.rows) * (size.pixel_height / size.rows);
    // Believable cells can still add up to too much: 160 columns of 30 pixels make 4800, over the
    // limit of 4096.
    if (!believable_cell_size(size) || width > largest_picture_side || height > largest_picture_side)
        return "the terminal says it is " + std::to_string(size.pixel_width) + "x" + std::to_string(size.pixel_height) +
               " pixels for " + std::to_string(size.columns) + "x" + std::to_string(size.rows) +
               " cells, which cannot be right";
    return {};
}

}  // namespace

TerminalSize usable_size(const TerminalSize& reported) {
    TerminalSize size = reported;
    if (size.columns > most_columns) {
        // Pixels shrink along with the cells, so the cell size survives: 2000 columns over 16000
        // pixels become 1000 over 8000, still 8 each. This has to come before columns is
        // overwritten, and the wider type keeps the product from overflowing.
        size.pixel_width = static_cast<int>(static_cast<long long>(size.pixel_width) * most_columns / size.columns);
        size.columns = most_columns;
    }
    if (size.rows > most_rows) {
        size.pixel_height = static_cast<int>(static_cast<long long>(size.pixel_height) * most_rows / size.rows);
        size.rows = most_rows;
    }
    return size;
}

bool believable_cell_size(const TerminalSize& size) {
    if (size.columns <= 0 || size.rows <= 0 || size.pixel_width <= 0 || size.pixel_height <= 0) return false;
    const int width = size.pixel_width / size.columns, height = size.pixel_height / size.rows;
    return width >= smallest_cell_width && height >= smallest_cell_height && width <= largest_cell_width &&
           height <= largest_cell_height;
}

PixelModeChoice choose_pixel_mode(TerminalGraphics wanted, const TerminalSize& size, const char* const* environment) {
    if (wanted == TerminalGraphics::symbols) return {};
    const std::string refused = why_not(size, environment);
    if (wanted == TerminalGraphics::sixels || wanted == TerminalGraphics::kitty) {
        if (!refused.empty()) return {PixelMode::symbols, refused};
        return {wanted == TerminalGraphics::sixels ? PixelMode::sixels : PixelMode::kitty, {}};
    }
    // Chosen here, not asked for: nothing to explain when it is symbols.
    if (!refused.empty()) return {};
    const char* term = environment_value(environment, "TERM");
    const char* program = environment_value(environment, "TERM_PROGRAM");
    // The environment is consulted only once the size has passed; a terminal recognised by neither
    // test gets symbols.
    if (environment_value(environment, "KITTY_WINDOW_ID") || starts_with(term, "xterm-kitty")) return {PixelMode::kitty, {}};
    if (starts_with(term, "foot") || starts_with(term, "mlterm") || starts_with(program, "WezTerm") ||
        starts_with(program, "mlterm"))
        return {PixelMode::sixels, {}};
    return {};
}

CellArea picture_area(const TerminalSize& size) {
    const double ratio = cell_ratio(size);
    int rows = size.rows;
    // Full height is tried first. At 80x24 with the ratio 0.5, 24 rows want 64 columns, which fit
    // and leave 8 free on the left.
    int columns = static_cast<int>(std::lround(rows * (4.0 / 3.0) / ratio));
    if (columns > size.columns) {
        columns = size.columns;
        // Too wide, so the width decides instead: 40x24 gives 40 columns and 15 rows, starting at
        // row 4. At least one row is kept however narrow the terminal is.
        rows = std::max(1, static_cast<int>(std::lround(columns * ratio * 0.75)));
    }
    columns = std::max(1, columns);
    return {(size.columns - columns) / 2, (size.rows - rows) / 2, columns, rows};
}

}  // namespace host
