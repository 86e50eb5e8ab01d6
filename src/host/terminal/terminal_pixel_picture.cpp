/*
 * Turns a 320x200 indexed picture into one string of terminal escapes: the cursor is placed, the
 * pixels are converted to RGB and scaled by chafa, and the result is wrapped with what the mode
 * needs. For kitty, the printed commands are rewritten to carry an id, and the id on screen is
 * remembered between calls so that the previous image can be deleted after its successor. The
 * caller has to write the strings in the order they were made, since each deletion refers to an
 * earlier one.
 */
#include "host/terminal/terminal_pixel_picture.h"

#include <chafa.h>

#include "pc/video_card.h"

namespace host {
namespace {

// The caller owns the reference returned. The environment copy and the fallback are released here,
// once they have been used.
ChafaTermInfo* describe_terminal() {
    gchar** environment = g_get_environ();
    ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), environment);
    g_strfreev(environment);
    // What the terminal database does not list for a terminal comes from
    // chafa's modern default.
    ChafaTermInfo* fallback = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
    chafa_term_info_supplement(info, fallback);
    chafa_term_info_unref(fallback);
    return info;
}

// Automatic counts as truecolour here.
ChafaCanvasMode canvas_mode(TerminalColours colours) {
    switch (colours) {
        case TerminalColours::ansi_16: return CHAFA_CANVAS_MODE_INDEXED_16;
        case TerminalColours::indexed_256: return CHAFA_CANVAS_MODE_INDEXED_256;
        case TerminalColours::truecolour:
        case TerminalColours::automatic: break;
    }
    return CHAFA_CANVAS_MODE_TRUECOLOR;
}

// Ids of our own, unlikely to be another program's in the same window.
constexpr std::uint32_t kitty_ids[2] = {0x44524F01, 0x44524F02};

constexpr std::string_view kitty_start = "\x1b_G";

// Deletes the image and its placements and frees its data; q=2: the
// terminal answers nothing (an answer would arrive as typed keys).
std::string kitty_delete(std::uint32_t id) { return "\x1b_Ga=d,d=I,i=" + std::to_string(id) + ",q=2\x1b\\"; }

// The id the first command of `printed` names, or 0.
std::uint32_t named_id(std::string_view command) {
    for (std::size_t at = 0; at + 2 < command.size(); ++at) {
        // A key counts only at the start or after a comma, so "a=T,i=31" gives 31 while the
        // capital "I=" is passed over.
        if ((at != 0 && command[at - 1] != ',') || command[at] != 'i' || command[at + 1] != '=') continue;
        std::uint32_t id = 0;
        for (std::size_t i = at + 2; i < command.size() && command[i] >= '0' && command[i] <= '9'; ++i)
            id = id * 10 + static_cast<std::uint32_t>(command[i] - '0');
        return id;
    }
    return 0;
}

}  // namespace

PixelPicture::~PixelPicture() {
    release();
    if (info_) chafa_term_info_unref(info_);
}

// Leaves info_ alone, since the terminal's description does not depend on the geometry. The
// pointers are nulled so that a second call does nothing and draw sees that a canvas is needed.
void PixelPicture::release() {
    if (canvas_) chafa_canvas_unref(canvas_);
    if (config_) chafa_canvas_config_unref(config_);
    canvas_ = nullptr;
    config_ = nullptr;
}

std::string PixelPicture::draw(std::span<const std::uint8_t> pixels, const std::array<Rgb8, 256>& palette,
                               const CellArea& area, PixelMode mode, const TerminalSize& size,
                               TerminalColours colours) {
    constexpr int width = 320, height = 200;  // mode 13h
    // The cell size must pass before the divisions below, which would otherwise meet zero columns
    // or rows.
    if (pixels.size() < pc::graphics_bytes || mode == PixelMode::symbols || !believable_cell_size(size)) return {};
    const int cell_width = size.pixel_width / size.columns, cell_height = size.pixel_height / size.rows;
    if (!canvas_ || area != area_ || mode != mode_ || colours != colours_ || cell_width != cell_width_ ||
        cell_height != cell_height_) {
        release();
        config_ = chafa_canvas_config_new();
        chafa_canvas_config_set_geometry(config_, area.columns, area.rows);
        chafa_canvas_config_set_canvas_mode(config_, canvas_mode(colours));
        chafa_canvas_config_set_pixel_mode(config_, mode == PixelMode::sixels ? CHAFA_PIXEL_MODE_SIXELS : CHAFA_PIXEL_MODE_KITTY);
        chafa_canvas_config_set_cell_geometry(config_, cell_width, cell_height);
        chafa_canvas_config_set_optimizations(config_, CHAFA_OPTIMIZATION_ALL);
        canvas_ = chafa_canvas_new(config_);
        // What the canvas was built for is recorded for the comparison above; a value left out
        // here would force a rebuild on each picture or miss a change.
        area_ = area;
        mode_ = mode;
        colours_ = colours;
        cell_width_ = cell_width;
        cell_height_ = cell_height;
    }
    if (!info_) info_ = describe_terminal();

    packed_rgb(pixels, palette, rgb_);
    chafa_canvas_draw_all_pixels(canvas_, CHAFA_PIXEL_RGB8, rgb_.data(), width, height, width * 3);
    GString* printed = chafa_canvas_print(canvas_, info_);
    // Cursor positions count from 1 and areas from 0: row 4, column 8 becomes "5;9".
    std::string out = "\x1b[" + std::to_string(area.row + 1) + ";" + std::to_string(area.column + 1) + "H";
    const std::string_view drawn(printed->str, printed->len);
    if (mode == PixelMode::kitty) {
        // Saved first, because with_kitty_id replaces kitty_shown_.
        const std::uint32_t before = kitty_shown_;
        out += with_kitty_id(drawn);
        // When chafa names the new image with the same id, deleting it would remove the picture
        // just drawn.
        if (before != 0 && before != kitty_shown_) out += kitty_delete(before);
    } else {
        // take_down reads kitty_shown_, so it has to run before the reset below.
        out += take_down();  // a kitty image left from before a mode change
        kitty_shown_ = 0;
        out.append(drawn);
    }
    out += "\x1b[0m";
    // Comes after the last use of drawn, which only views this buffer; TRUE frees the characters
    // too.
    g_string_free(printed, TRUE);
    return out;
}

std::string PixelPicture::take_down() const { return kitty_shown_ ? kitty_delete(kitty_shown_) : std::string(); }

std::string PixelPicture::with_kitty_id(std::string_view printed) {
    const std::size_t start = printed.find(kitty_start);
    // Without a kitty command the text passes unchanged and kitty_shown_ stays, so draw deletes
    // nothing.
    if (start == std::string_view::npos) return std::string(printed);
    const std::size_t keys = start + kitty_start.size();
    // The keys end at the payload's semicolon or at the closing escape; if neither is found,
    // substr stops at the end of the text.
    const std::string_view command = printed.substr(keys, printed.find_first_of(";\x1b", keys) - keys);
    // Where chafa names an image itself, that is the one to delete later.
    if (const std::uint32_t own = named_id(command); own != 0) {
        kitty_shown_ = own;
        return std::string(printed);
    }
    // From 0, or from an id chafa chose, this starts with the first id and then alternates.
    kitty_shown_ = kitty_shown_ == kitty_ids[0] ? kitty_ids[1] : kitty_ids[0];
    // Every piece of the image quiet, the first one named.
    std::string out(printed.substr(0, keys));
    out += "i=" + std::to_string(kitty_shown_) + ",q=2,";
    // Copies up to and including each later command start, then slips the quiet key in before that
    // command's own keys, so "m=0" becomes "q=2,m=0". Moving from past the start keeps the search
    // from finding the same one again.
    for (std::size_t from = keys;;) {
        const std::size_t next = printed.find(kitty_start, from);
        if (next == std::string_view::npos) {
            out.append(printed.substr(from));
            return out;
        }
        out.append(printed.substr(from, next + kitty_start.size() - from));
        out += "q=2,";
        from = next + kitty_start.size();
    }
}

}  // namespace host
