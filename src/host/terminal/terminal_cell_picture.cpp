/*
 * Draws a 320x200 palette picture into a grid of character cells: the indices become RGB bytes,
 * libswscale resizes them to the area, and each two stacked pixels become one cell. The scaler and
 * both buffers are kept between calls.
 */
#include "host/terminal/terminal_cell_picture.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include "pc/video_card.h"

namespace host {

CellPicture::~CellPicture() { sws_freeContext(scaler_); }

void CellPicture::draw(std::span<const std::uint8_t> pixels, const std::array<Rgb8, 256>& palette, const CellArea& area,
                       CellGrid& grid) {
    constexpr int width = 320, height = 200;  // mode 13h
    // Too few pixels or an empty area leaves the grid as it was.
    if (pixels.size() < pc::graphics_bytes || area.columns <= 0 || area.rows <= 0) return;
    packed_rgb(pixels, palette, rgb_);
    // An 80x25 area gives 80x50 pixels, which are averaged; repeating needs at least 320 columns
    // and 100 rows.
    const int out_width = area.columns, out_height = area.rows * 2;
    // Smaller: each pixel the average of what it covers; larger: whole
    // pixels repeated, as the monitor shows them.
    const int method = (out_width >= width && out_height >= height) ? SWS_POINT : SWS_AREA;
    // Hands back the old context if the settings match, else frees it and makes another, so the
    // result must replace scaler_.
    scaler_ = sws_getCachedContext(scaler_, width, height, AV_PIX_FMT_RGB24, out_width, out_height, AV_PIX_FMT_RGB24,
                                   method | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!scaler_) return;
    scaled_.resize(static_cast<std::size_t>(out_width) * static_cast<std::size_t>(out_height) * 3);
    const std::uint8_t* source[1] = {rgb_.data()};
    const int source_stride[1] = {width * 3};
    std::uint8_t* target[1] = {scaled_.data()};
    const int target_stride[1] = {out_width * 3};
    sws_scale(scaler_, source, source_stride, 0, height, target, target_stride);

    auto colour_at = [&](int x, int y) {
        const std::uint8_t* p = &scaled_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(out_width) + static_cast<std::size_t>(x)) * 3];
        return rgb_colour(p[0], p[1], p[2]);
    };
    for (int row = 0; row < area.rows; ++row) {
        const int y = area.row + row;
        // The area may hang over the grid's edge, and at() checks no bounds.
        if (y < 0 || y >= grid.rows()) continue;
        for (int column = 0; column < area.columns; ++column) {
            const int x = area.column + column;
            if (x < 0 || x >= grid.columns()) continue;
            grid.at(x, y) = pixel_pair(colour_at(column, row * 2), colour_at(column, row * 2 + 1));
        }
    }
}

}  // namespace host
