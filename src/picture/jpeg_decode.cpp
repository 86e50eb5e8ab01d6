// libjpeg-turbo's TurboJPEG interface: errors come back as results, so no
// jump crosses this code, and a warning (data that ends early, a corrupt
// segment) stops decoding instead of being patched over with gray.
#include <turbojpeg.h>

#include <memory>
#include <string>

#include "picture/photo_orientation.h"
#include "picture/picture_decode.h"

namespace drowsmere::picture {
namespace {

struct TurboJpegFree {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using Decompressor = std::unique_ptr<void, TurboJpegFree>;

std::string message_of(void* handle) {
    const char* text = tjGetErrorStr2(handle);
    return text && *text ? text : "unknown error";
}

}  // namespace

RgbImage decode_jpeg(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
    const Decompressor handle(tjInitDecompress());
    if (!handle) throw BadPicture("cannot start the JPEG decoder");
    const auto size = static_cast<unsigned long>(bytes.size());
    int width = 0, height = 0, subsampling = 0, colour_space = 0;
    if (tjDecompressHeader3(handle.get(), bytes.data(), size, &width, &height, &subsampling, &colour_space) != 0)
        throw BadPicture("not a readable JPEG (" + message_of(handle.get()) + ")");
    // Turning ink into light needs the printer's colour profile; without it
    // the colours would be guesses.
    if (colour_space == TJCS_CMYK || colour_space == TJCS_YCCK)
        throw BadPicture("a CMYK JPEG (made for printing); save it as an RGB picture first");
    if (width <= 0 || height <= 0) throw BadPicture("the picture has no pixels");
    check_picture_size(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), limits);

    RgbImage out(width, height);
    // LIMITSCANS refuses a progressive file of endless scans, a cheap way to
    // make a small file cost minutes.
    const int flags = TJFLAG_ACCURATEDCT | TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;
    if (tjDecompress2(handle.get(), bytes.data(), size, out.rgb.data(), width, 0, height, TJPF_RGB, flags) != 0)
        throw BadPicture("a damaged or truncated JPEG (" + message_of(handle.get()) + ")");
    return upright(out, exif_orientation(bytes));
}

}  // namespace drowsmere::picture
