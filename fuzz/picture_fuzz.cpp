// Feeds arbitrary bytes to drowsmere-picture's input path: the PNG and JPEG
// decoders with their size checks, then the fit to the screen both ways.
// Anything may be refused (BadPicture); nothing may crash, leak, read or
// write out of bounds, or come back in a shape other than promised.
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" {
#include <libavutil/log.h>
}

#include "picture/picture_decode.h"
#include "picture/screen_fit.h"

namespace picture = drowsmere::picture;

namespace {

// Small enough that a claimed size the decoder takes costs milliseconds.
constexpr picture::DecodeLimits fuzz_limits{4096, 1u << 20};
// Fitting costs in proportion to the source; small ones reach every edge case.
constexpr std::size_t largest_fitted = 1u << 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (av_log_set_level(AV_LOG_QUIET), true);
    (void)quiet;
    picture::RgbImage image;
    try {
        image = picture::decode_picture(std::span<const std::uint8_t>(data, size), fuzz_limits);
    } catch (const picture::BadPicture&) {
        return 0;
    }
    if (image.width <= 0 || image.height <= 0 || image.width > 4096 || image.height > 4096 ||
        image.rgb.size() != image.pixel_count() * 3)
        std::abort();
    if (image.pixel_count() > largest_fitted) return 0;
    for (picture::Fit fit : {picture::Fit::crop, picture::Fit::pad}) {
        try {
            const picture::RgbImage fitted = picture::fit_to_screen(image, fit);
            if (fitted.width != 320 || fitted.height != 200 || fitted.rgb.size() != 320u * 200u * 3u) std::abort();
        } catch (const picture::BadPicture&) {
        }
    }
    return 0;
}
