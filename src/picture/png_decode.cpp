// libpng's simplified reader does every conversion the show's picture needs:
// palette and grey to RGB, 16 bits to 8, and alpha composited on a background.
#include <png.h>

#include <string>

#include "picture/picture_decode.h"

namespace drowsmere::picture {
namespace {

// Frees libpng's reading state on every way out, a throw included.
struct PngReading {
    png_image image{};
    PngReading() { image.version = PNG_IMAGE_VERSION; }
    ~PngReading() { png_image_free(&image); }
    PngReading(const PngReading&) = delete;
    PngReading& operator=(const PngReading&) = delete;
    std::string message() const { return image.message[0] ? std::string(image.message) : "unknown error"; }
};

}  // namespace

RgbImage decode_png(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
    PngReading reading;
    if (!png_image_begin_read_from_memory(&reading.image, bytes.data(), bytes.size()))
        throw BadPicture("not a readable PNG (" + reading.message() + ")");
    check_picture_size(reading.image.width, reading.image.height, limits);

    reading.image.format = PNG_FORMAT_RGB;
    RgbImage out(static_cast<int>(reading.image.width), static_cast<int>(reading.image.height));
    // Transparent parts show what is behind them: the black of an empty screen.
    const png_color black{0, 0, 0};
    if (!png_image_finish_read(&reading.image, &black, out.rgb.data(), 0, nullptr))
        throw BadPicture("a damaged or truncated PNG (" + reading.message() + ")");
    return out;
}

}  // namespace drowsmere::picture
