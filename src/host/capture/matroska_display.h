#pragma once
// WebM's display size, made exactly 4:3.
//
// libavformat's Matroska muxer stores a WebM track's display size as the
// width times the sample aspect, rounded to a whole pixel, on the coded
// height: 640x400 of 5:6 pixels becomes 533x400, which players show at
// 533:400, not 4:3. A display size needs no relation to the coded one, so
// the header's two elements are rewritten to the 4:3 size of the same
// pixels as they pass to the file. Both sizes are coded the same way (two
// bytes each), and WebM carries no checksum over them.
#include <cstdint>
#include <span>

namespace host {

class MatroskaDisplaySize {
public:
    // For a track of `width` x `height` pixels of `aspect_num`:`aspect_den`
    // (width / aspect_den * aspect_num as the muxer rounds it), to be shown
    // at `display_width` x `display_height`.
    MatroskaDisplaySize(int width, int height, int aspect_num, int aspect_den, int display_width, int display_height);

    // Rewrites the display size where `bytes` hold the muxer's (its two
    // elements in a row, as the track header has them); true when they did.
    bool rewrite(std::span<std::uint8_t> bytes) const;

private:
    std::uint8_t written_[10]{}, wanted_[10]{};
    bool possible_ = false;
};

}  // namespace host
