/*
 * Turns PNG files and xwd dumps into the same row-by-row RGB form, so that pictures from either
 * source compare directly. PNGs go through libpng's simplified API, while the dump's header and
 * pixels are decoded by hand. A reader that cannot use its input returns an empty optional.
 */
#include "support/picture_files.h"

#include <png.h>

namespace testing_support {
namespace {

// The caller makes sure four bytes exist at `at`. The cast keeps a negative char from
// sign-extending over the higher bytes.
std::uint32_t big_endian_word(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

}  // namespace

std::optional<RgbPicture> read_png(const std::filesystem::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    // Set between the two read calls, this makes libpng convert grey, palette or 16-bit files to
    // 8-bit RGB.
    image.format = PNG_FORMAT_RGB;
    RgbPicture picture{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    // The new pixels are zero, and libpng composites transparency onto what the buffer holds when
    // no background is passed, so transparent areas come out black.
    picture.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return picture;
}

bool write_png(const std::filesystem::path& path, const RgbPicture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, picture.pixels.data(), 0, nullptr) != 0;
}

std::optional<RgbPicture> read_xwd(const std::string& bytes) {
    if (bytes.size() < 100) return std::nullopt;
    auto field = [&](std::size_t index) { return big_endian_word(bytes, index * 4); };
    const std::uint32_t header_size = field(0), width = field(4), height = field(5), byte_order = field(7);
    const std::uint32_t bits_per_pixel = field(11), bytes_per_line = field(12);
    const std::uint32_t red_mask = field(14), green_mask = field(15), blue_mask = field(16), colours = field(19);
    if (bits_per_pixel != 32 || red_mask != 0xFF0000 || green_mask != 0xFF00 || blue_mask != 0xFF) return std::nullopt;
    // The pixels follow the header and a colour map of 12 bytes an entry: a 104-byte header with
    // 256 colours puts them at 104 + 3072 = 3176.
    const std::size_t data = header_size + static_cast<std::size_t>(colours) * 12;
    if (bytes.size() < data + static_cast<std::size_t>(bytes_per_line) * height) return std::nullopt;
    RgbPicture picture{static_cast<int>(width), static_cast<int>(height), {}};
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            // Rows are bytes_per_line apart, which can be more than width * 4 when they are
            // padded.
            const std::size_t at = data + static_cast<std::size_t>(y) * bytes_per_line + x * 4;
            std::uint32_t pixel = 0;
            for (std::uint32_t i = 0; i < 4; ++i) {
                const std::uint32_t b = static_cast<std::uint8_t>(bytes[at + i]);
                // Order 0 has the least significant byte first: 33 22 11 00 gives 0x00112233, so
                // red is 0x11.
                pixel |= byte_order == 0 ? b << (8 * i) : b << (8 * (3 - i));
            }
            picture.pixels.push_back({static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
                                      static_cast<std::uint8_t>(pixel)});
        }
    }
    return picture;
}

}  // namespace testing_support
