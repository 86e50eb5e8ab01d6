#include "host/terminal/terminal_pixel_picture.h"

#include <chafa.h>

#include "pc/video_card.h"

namespace host {
namespace {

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

}  // namespace

PixelPicture::~PixelPicture() {
    release();
    if (info_) chafa_term_info_unref(info_);
}

void PixelPicture::release() {
    if (canvas_) chafa_canvas_unref(canvas_);
    if (config_) chafa_canvas_config_unref(config_);
    canvas_ = nullptr;
    config_ = nullptr;
}

std::string PixelPicture::draw(std::span<const std::uint8_t> pixels, const std::array<Rgb8, 256>& palette,
                               const CellArea& area, PixelMode mode, const TerminalSize& size) {
    constexpr int width = 320, height = 200;  // mode 13h
    if (pixels.size() < pc::graphics_bytes || mode == PixelMode::symbols || !believable_cell_size(size)) return {};
    const int cell_width = size.pixel_width / size.columns, cell_height = size.pixel_height / size.rows;
    if (!canvas_ || area != area_ || mode != mode_ || cell_width != cell_width_ || cell_height != cell_height_) {
        release();
        config_ = chafa_canvas_config_new();
        chafa_canvas_config_set_geometry(config_, area.columns, area.rows);
        chafa_canvas_config_set_canvas_mode(config_, CHAFA_CANVAS_MODE_TRUECOLOR);
        chafa_canvas_config_set_pixel_mode(config_, mode == PixelMode::sixels ? CHAFA_PIXEL_MODE_SIXELS : CHAFA_PIXEL_MODE_KITTY);
        chafa_canvas_config_set_cell_geometry(config_, cell_width, cell_height);
        chafa_canvas_config_set_optimizations(config_, CHAFA_OPTIMIZATION_ALL);
        canvas_ = chafa_canvas_new(config_);
        area_ = area;
        mode_ = mode;
        cell_width_ = cell_width;
        cell_height_ = cell_height;
    }
    if (!info_) info_ = describe_terminal();

    packed_rgb(pixels, palette, rgb_);
    chafa_canvas_draw_all_pixels(canvas_, CHAFA_PIXEL_RGB8, rgb_.data(), width, height, width * 3);
    GString* printed = chafa_canvas_print(canvas_, info_);
    std::string out = "\x1b[" + std::to_string(area.row + 1) + ";" + std::to_string(area.column + 1) + "H";
    out.append(printed->str, printed->len);
    out += "\x1b[0m";
    g_string_free(printed, TRUE);
    return out;
}

}  // namespace host
