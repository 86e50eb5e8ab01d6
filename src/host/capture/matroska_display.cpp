#include "host/capture/matroska_display.h"

#include <algorithm>

namespace host {
namespace {

// DisplayWidth (54B0) and DisplayHeight (54BA), each a 2-byte unsigned
// integer (a size byte of 0x82).
bool encode(int width, int height, std::uint8_t* out) {
    if (width < 256 || width > 0xFFFF || height < 256 || height > 0xFFFF) return false;
    const std::uint8_t bytes[10] = {0x54, 0xB0, 0x82, static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(width),
                                    0x54, 0xBA, 0x82, static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(height)};
    std::copy(std::begin(bytes), std::end(bytes), out);
    return true;
}

}  // namespace

MatroskaDisplaySize::MatroskaDisplaySize(int width, int height, int aspect_num, int aspect_den, int display_width,
                                         int display_height) {
    // As the muxer rounds it: to the nearest, halves away from zero.
    const long long scaled = (static_cast<long long>(width) * aspect_num * 2 + aspect_den) / (2LL * aspect_den);
    possible_ = aspect_num > 0 && aspect_den > 0 && encode(static_cast<int>(scaled), height, written_) &&
                encode(display_width, display_height, wanted_);
}

bool MatroskaDisplaySize::rewrite(std::span<std::uint8_t> bytes) const {
    if (!possible_) return false;
    const auto at = std::search(bytes.begin(), bytes.end(), std::begin(written_), std::end(written_));
    if (at == bytes.end()) return false;
    std::copy(std::begin(wanted_), std::end(wanted_), at);
    return true;
}

}  // namespace host
