/*
 * Chooses a decoder from the leading bytes alone and hands it the whole file with the limits. The
 * size check here is called back by the PNG decoder once the header is read, before pixel memory
 * is taken.
 */
#include "picture/picture_decode.h"

#include <algorithm>
#include <array>
#include <string>

namespace drowsmere::picture {
namespace {

constexpr std::array<std::uint8_t, 8> png_signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::array<std::uint8_t, 3> jpeg_signature{0xFF, 0xD8, 0xFF};

template <std::size_t N>
bool starts_with(std::span<const std::uint8_t> bytes, const std::array<std::uint8_t, N>& signature) {
    // The length test comes first, so a file shorter than the signature is never read past its
    // end.
    return bytes.size() >= N && std::equal(signature.begin(), signature.end(), bytes.begin());
}

}  // namespace

void check_picture_size(std::uint64_t width, std::uint64_t height, const DecodeLimits& limits) {
    if (width == 0 || height == 0) throw BadPicture("the picture has no pixels");
    // The sides are tested first, so the product is of two 32-bit values at most and cannot wrap.
    // By default 16384 x 4096 just passes; 16384 x 4097 does not.
    if (width > limits.max_side || height > limits.max_side || width * height > limits.max_pixels)
        throw BadPicture("the picture is " + std::to_string(width) + " x " + std::to_string(height) +
                         " pixels, more than the " + std::to_string(limits.max_pixels / 1'000'000) +
                         " million pixels (at most " + std::to_string(limits.max_side) +
                         " a side) this converter takes");
}

RgbImage decode_picture(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
    if (bytes.empty()) throw BadPicture("the file is empty");
    if (starts_with(bytes, png_signature)) return decode_png(bytes, limits);
    if (starts_with(bytes, jpeg_signature)) return decode_jpeg(bytes, limits);
    throw BadPicture("not a PNG or JPEG picture");
}

}  // namespace drowsmere::picture
