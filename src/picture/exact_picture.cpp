/*
 * Carries a palette PNG into a ShowPicture without touching its indexes. The decoder's refusals
 * are passed on with a hint about --exact added, and the size is checked before anything is
 * copied.
 */
#include "picture/exact_picture.h"

#include <algorithm>
#include <string>

#include "picture/indexed_png.h"
#include "picture/screen_fit.h"

namespace drowsmere::picture {

ShowPicture exact_picture(std::span<const std::uint8_t> file, const DecodeLimits& limits) {
    if (file.empty()) throw BadPicture("the file is empty");
    IndexedPng png;
    try {
        png = decode_indexed_png(file, limits);
    } catch (const BadPicture& error) {
        throw BadPicture(std::string(error.what()) + "; --exact keeps a palette PNG's own colours (without it, any PNG or JPEG is converted)");
    }
    // Also guards the copy below, which has no bound of its own: 320 x 200 gives 64000 indexes.
    if (png.width != screen_width || png.height != screen_height)
        throw BadPicture("the picture is " + std::to_string(png.width) + " x " + std::to_string(png.height) +
                         " pixels; --exact keeps every pixel, so it must be 320 x 200 already (without --exact "
                         "it is fitted to the screen)");
    ShowPicture out;
    std::copy(png.indexes.begin(), png.indexes.end(), out.pixels.begin());
    // Stops at the shorter palette. Each component drops two bits, so 255 becomes 63 and 200
    // becomes 50.
    for (std::size_t i = 0; i < png.palette.size() && i < out.palette.size(); ++i)
        out.palette[i] = {dac_component_of(png.palette[i][0]), dac_component_of(png.palette[i][1]),
                          dac_component_of(png.palette[i][2])};
    return out;
}

}  // namespace drowsmere::picture
