// The photo as the converter resizes it, before its colours are chosen:
// the reference the benchmark measures every quantizer against.
#include <png.h>

#include <cstdio>

#include "picture/input_file.h"
#include "picture/picture_decode.h"
#include "picture/screen_fit.h"

namespace picture = drowsmere::picture;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: fit_for_benchmark PHOTO OUT.png\n", stderr);
        return 2;
    }
    const picture::RgbImage fitted =
        picture::fit_to_screen(picture::decode_picture(picture::read_input_file(argv[1])), picture::Fit::crop);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(fitted.width);
    image.height = static_cast<png_uint_32>(fitted.height);
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, argv[2], 0, fitted.rgb.data(), 0, nullptr)) {
        std::fprintf(stderr, "fit_for_benchmark: %s\n", image.message);
        return 3;
    }
    return 0;
}
