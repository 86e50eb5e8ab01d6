// Draws the close-up of an eye that the show opens with and writes it as a
// 320x200 PCX picture (the show loads it as eye.dat).

#include <array>
#include <cstdio>

#include "tools/eye_lashes.h"
#include "tools/eye_palette.h"
#include "tools/eye_scene.h"
#include "tools/pcx/pcx_writer.h"
#include "tools/tone_canvas.h"

namespace {

using namespace drowsmere::tools;

constexpr int kSamplesPerPixel = 4;

// Ordered dither: slow gradients of the sclera and skin would band otherwise,
// and unlike error diffusion it keeps flat areas flat.
constexpr std::array<std::array<int, 4>, 4> kBayer{{{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}}};

double dither_at(int x, int y) {
    return (kBayer[static_cast<std::size_t>(y & 3)][static_cast<std::size_t>(x & 3)] + 0.5) / 16.0 - 0.5;
}

IndexedImage render_eye() {
    const EyeGeometry eye;
    ToneCanvas canvas(kPcxWidth, kPcxHeight, kSamplesPerPixel);
    for (int sy = 0; sy < canvas.sample_height(); ++sy) {
        for (int sx = 0; sx < canvas.sample_width(); ++sx) {
            canvas.at(sx, sy) = eye_tone(eye, canvas.frame_x(sx), canvas.frame_y(sy));
        }
    }
    draw_eyelashes(eye, canvas);

    IndexedImage image;
    for (int y = 0; y < kPcxHeight; ++y) {
        for (int x = 0; x < kPcxWidth; ++x) {
            image.at(x, y) = eye_index_for_tone(canvas.pixel_average(x, y), dither_at(x, y));
        }
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.pcx\n", argv[0]);
        return 2;
    }
    if (!write_pcx(argv[1], render_eye().pixels(), make_eye_palette())) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
