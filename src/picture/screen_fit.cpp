#include "picture/screen_fit.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "picture/bad_picture.h"

namespace drowsmere::picture {
namespace {

// The screen as it is seen: 320 wide, 240 tall in units of a pixel's width.
constexpr double seen_height = screen_width * 3.0 / 4.0;
constexpr double pixel_aspect = seen_height / screen_height;  // 1.2

struct SwsFree {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};

int at_least_one(double value) { return std::max(1, static_cast<int>(std::lround(value))); }

// libswscale reads and writes whole vector registers at a time, past the
// end of a row and of the last one: it never gets a row whose end is
// nearer than this padding to the end of its memory.
constexpr std::size_t row_alignment = 64;
constexpr std::size_t buffer_padding = 256;

struct PaddedPicture {
    int width, height;
    std::size_t stride;
    std::vector<std::uint8_t> bytes;

    PaddedPicture(int w, int h)
        : width(w),
          height(h),
          stride((static_cast<std::size_t>(w) * 3 + row_alignment - 1) / row_alignment * row_alignment),
          bytes(stride * static_cast<std::size_t>(h) + buffer_padding, 0) {}
    std::uint8_t* row(int y) { return bytes.data() + stride * static_cast<std::size_t>(y); }
};

}  // namespace

FitGeometry fit_geometry(int width, int height, Fit fit, Focus focus) {
    FitGeometry g;
    const double w = width, h = height;
    if (fit == Fit::crop) {
        // The largest 4:3 part of the source, where the focus says.
        g.source_width = width;
        g.source_height = height;
        if (w * 3.0 > h * 4.0) g.source_width = std::min(width, at_least_one(h * 4.0 / 3.0));
        else g.source_height = std::min(height, at_least_one(w * 3.0 / 4.0));
        g.source_x = (width - g.source_width) / 2;
        const int spare_rows = height - g.source_height;
        g.source_y = focus == Focus::top ? 0 : focus == Focus::bottom ? spare_rows : spare_rows / 2;
        g.screen_width = screen_width;
        g.screen_height = screen_height;
        return g;
    }
    g.source_width = width;
    g.source_height = height;
    const double scale = std::min(screen_width / w, seen_height / h);
    g.screen_width = std::min(screen_width, at_least_one(w * scale));
    g.screen_height = std::min(screen_height, at_least_one(h * scale / pixel_aspect));
    g.screen_x = (screen_width - g.screen_width) / 2;
    g.screen_y = (screen_height - g.screen_height) / 2;
    return g;
}

int decode_eighths(int width, int height) {
    const auto holds_enough = [](int w, int h, Fit fit) {
        const FitGeometry g = fit_geometry(w, h, fit);
        return g.source_width >= least_reduction * g.screen_width &&
               g.source_height >= least_reduction * g.screen_height;
    };
    for (int eighths = 1; eighths < 8; eighths *= 2) {
        const int w = (width * eighths + 7) / 8, h = (height * eighths + 7) / 8;
        if (holds_enough(w, h, Fit::crop) && holds_enough(w, h, Fit::pad)) return eighths;
    }
    return 8;
}

RgbImage fit_to_screen(const RgbImage& source, Fit fit, Focus focus) {
    const FitGeometry g = fit_geometry(source.width, source.height, fit, focus);
    RgbImage out(screen_width, screen_height);  // black where the picture does not reach
    // Full chroma and accurate rounding keep the resampler in RGB, so a
    // flat colour stays exactly that colour.
    const int flags = SWS_LANCZOS | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP | SWS_BITEXACT;
    const std::unique_ptr<SwsContext, SwsFree> context(
        sws_getContext(g.source_width, g.source_height, AV_PIX_FMT_RGB24, g.screen_width, g.screen_height,
                       AV_PIX_FMT_RGB24, flags, nullptr, nullptr, nullptr));
    if (!context) throw BadPicture("cannot resample a picture of this size");
    PaddedPicture to(g.screen_width, g.screen_height);
    std::uint8_t* screen_planes[1] = {to.row(0)};
    const int screen_strides[1] = {static_cast<int>(to.stride)};
    int screen_rows = 0;
    const auto resample = [&](const std::uint8_t* first_row, std::size_t stride, int first, int count) {
        const std::uint8_t* planes[1] = {first_row};
        const int strides[1] = {static_cast<int>(stride)};
        screen_rows += sws_scale(context.get(), planes, strides, first, count, screen_planes, screen_strides);
    };
    // The part used is read where it lies, through the picture's stride: a
    // row's over-read runs into the next row, harmlessly. Only the rows too
    // near the end of the picture's memory for that are copied, into a
    // padded buffer of their own, and given as the last slice.
    const std::size_t end_of_pixels = source.rgb.size();
    const auto bytes_after = [&](int row) {
        return end_of_pixels - (static_cast<std::size_t>(g.source_y + row) * source.stride() +
                                static_cast<std::size_t>(g.source_x + g.source_width) * 3);
    };
    int direct_rows = g.source_height;
    while (direct_rows > 0 && bytes_after(direct_rows - 1) < buffer_padding) --direct_rows;
    if (direct_rows > 0) resample(source.at(g.source_x, g.source_y), source.stride(), 0, direct_rows);
    if (direct_rows < g.source_height) {
        PaddedPicture tail(g.source_width, g.source_height - direct_rows);
        for (int y = 0; y < tail.height; ++y)
            std::copy_n(source.at(g.source_x, g.source_y + direct_rows + y),
                        static_cast<std::size_t>(g.source_width) * 3, tail.row(y));
        resample(tail.row(0), tail.stride, direct_rows, tail.height);
    }
    if (screen_rows != g.screen_height) throw BadPicture("cannot resample a picture of this size");
    for (int y = 0; y < g.screen_height; ++y)
        std::copy_n(to.row(y), static_cast<std::size_t>(g.screen_width) * 3, out.at(g.screen_x, g.screen_y + y));
    return out;
}

}  // namespace drowsmere::picture
