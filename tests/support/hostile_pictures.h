#pragma once
// Pictures built byte by byte, for what an encoder will not write: PNG
// chunks that claim more than the file holds, metadata that inflates to
// gigabytes, progressive JPEGs of any number of scans. The converter's tests
// use them small; the input benchmark writes them at full size.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "picture/rgb_image.h"

namespace testing_support {

namespace picture = drowsmere::picture;
using Bytes = std::vector<std::uint8_t>;

// One chunk: its length, type, `data` and CRC.
Bytes png_chunk(std::string_view type, std::span<const std::uint8_t> data);

// An 8-bit RGB PNG of `image` (unfiltered rows in one IDAT), with `before`
// between IHDR and IDAT and `after` between IDAT and IEND: each the bytes of
// whole chunks.
Bytes png_of(const picture::RgbImage& image, std::span<const std::uint8_t> before = {},
             std::span<const std::uint8_t> after = {});

// The same with its rows in Adam7's seven passes.
Bytes interlaced_png_of(const picture::RgbImage& image);

// IHDR's choices: the samples' bits, the colour type (0 grey, 2 RGB, 3
// palette, 4 grey and alpha, 6 RGBA), Adam7 or not.
struct PngLayout {
    std::uint8_t bit_depth = 8;
    std::uint8_t colour_type = 2;
    bool adam7 = false;
};
// A PNG of `scanlines` as its IDAT holds them, inflated: each row its
// filter byte, then its samples, big-endian when they are 16 bits.
Bytes png_of_scanlines(std::uint32_t width, std::uint32_t height, const PngLayout& layout,
                       std::span<const std::uint8_t> scanlines);

// A small PNG's signature and IHDR, then a `type` chunk's header claiming
// `claimed` bytes, then a few bytes of what could be its data: a file of
// about 140 bytes.
Bytes png_claiming_chunk(std::string_view type, std::uint32_t claimed);

// zlib's compression of `size` zero bytes: a few bytes for each kilobyte.
Bytes deflated_zeros(std::size_t size);

// An EXIF block as a PNG's eXIf chunk holds it (the TIFF structure, no
// "Exif" header) saying which way up the camera was held (1-8).
Bytes exif_block(int orientation);

// A grey picture with detail at every frequency, so that each of a
// progressive JPEG's scans carries data.
std::vector<std::uint8_t> noisy_grey(int width, int height);

// A progressive JPEG of `grey` (width x height bytes) in exactly `scans`
// scans (at least 2): the DC coefficients, then bands of the others, each
// band refined a bit at a time once all bands have a scan. Throws when
// libjpeg refuses to write it.
Bytes progressive_grey_jpeg(int width, int height, std::span<const std::uint8_t> grey, int scans);
// The same picture in one baseline scan.
Bytes baseline_grey_jpeg(int width, int height, std::span<const std::uint8_t> grey);
// A colour JPEG as photos are saved: one baseline scan, or libjpeg's
// standard progressive script; colour at half or full resolution.
enum class JpegScans { baseline, progressive };
enum class Chroma { halved, full };
Bytes colour_jpeg(const picture::RgbImage& image, JpegScans scans, Chroma chroma = Chroma::halved);

}  // namespace testing_support
