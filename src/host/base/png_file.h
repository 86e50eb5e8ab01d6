#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

#include "host/base/png_chunks.h"
#include "monitor/frame_image.h"

namespace host {

// `image` as an 8-bit indexed PNG with its 256-colour palette, deflated by
// `deflater`: the very bytes libpng writes for it unfiltered at level 3.
std::vector<std::uint8_t> indexed_png(const IndexedImage& image, Deflater& deflater);

// The same into an open stream (an OutputFile's, so that the picture appears
// under its name whole or not at all), flushed; false, with errno saying why,
// when a write failed.
bool encode_indexed_png(std::FILE* file, const IndexedImage& image);

}  // namespace host
