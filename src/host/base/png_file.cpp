#include "host/base/png_file.h"

#include <algorithm>
#include <cerrno>

namespace host {
namespace {

// Palette images compress best unfiltered; a light level keeps a whole
// show's export to a fraction of a second.
constexpr int png_level = 3;
// The picture data goes in chunks of this size, as libpng's buffer cuts it.
constexpr std::size_t idat_size = 8192;

// A small picture gets a smaller deflate window, as libpng gives it: the
// largest power of two that still leaves a picture of `size` bytes, and
// zlib's look-ahead, room in half of it.
int window_bits_for(std::size_t size) {
    int bits = 15;
    if (size > 16384) return bits;
    std::size_t half_window = std::size_t{1} << (bits - 1);
    while (size + 262 <= half_window) {
        half_window >>= 1;
        --bits;
    }
    return bits;
}

// libpng then has the stream's header claim the smallest window the whole
// picture fits in (zlib itself never goes below 512 bytes): a reader may
// allocate no more.
void claim_smallest_window(std::vector<std::uint8_t>& stream, std::size_t size) {
    unsigned cmf = stream[0];
    unsigned info = cmf >> 4;
    unsigned half_window = 1u << (info + 7);
    if ((cmf & 0x0f) != 8 || info > 7 || size > half_window) return;
    do {
        half_window >>= 1;
        --info;
    } while (info > 0 && size <= half_window);
    cmf = (cmf & 0x0f) | (info << 4);
    stream[0] = static_cast<std::uint8_t>(cmf);
    // The check bits make the two header bytes a multiple of 31 again.
    unsigned flags = stream[1] & 0xe0u;
    flags += 0x1f - ((cmf << 8) + flags) % 0x1f;
    stream[1] = static_cast<std::uint8_t>(flags);
}

}  // namespace

std::vector<std::uint8_t> indexed_png(const IndexedImage& image, Deflater& deflater) {
    const auto width = static_cast<std::size_t>(image.width);
    const auto height = static_cast<std::size_t>(image.height);
    // Each row after a filter byte of 0: none.
    std::vector<std::uint8_t> rows((width + 1) * height);
    for (std::size_t y = 0; y < height; ++y)
        std::copy_n(image.pixels.data() + y * width, width, rows.data() + y * (width + 1) + 1);
    std::vector<std::uint8_t> deflated;
    deflater.deflate(rows, png_level, window_bits_for(rows.size()), deflated);
    claim_smallest_window(deflated, rows.size());

    std::vector<std::uint8_t> png;
    png.reserve(deflated.size() + 1024 + deflated.size() / idat_size * 12);
    append_png_start(png, width, height, 3);  // indexed
    std::vector<std::uint8_t> palette;
    palette.reserve(3 * image.palette.size());
    for (const Rgb8& colour : image.palette) palette.insert(palette.end(), {colour.red, colour.green, colour.blue});
    append_png_chunk(png, "PLTE", palette);
    const std::span<const std::uint8_t> data(deflated);
    for (std::size_t at = 0; at < data.size(); at += idat_size)
        append_png_chunk(png, "IDAT", data.subspan(at, std::min(idat_size, data.size() - at)));
    append_png_chunk(png, "IEND", {});
    return png;
}

bool encode_indexed_png(std::FILE* file, const IndexedImage& image) {
    Deflater deflater;
    const std::vector<std::uint8_t> png = indexed_png(image, deflater);
    errno = 0;
    if (std::fwrite(png.data(), 1, png.size(), file) != png.size()) {
        if (errno == 0) errno = EIO;
        return false;
    }
    return std::fflush(file) == 0;
}

}  // namespace host
