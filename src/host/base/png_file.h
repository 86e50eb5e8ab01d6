#pragma once
#include <cstdio>

#include "monitor/frame_image.h"

namespace host {

// Encodes `image` as an 8-bit indexed PNG with its 256-colour palette into
// an open stream (an OutputFile's, so that the picture appears under its name
// whole or not at all) and flushes it; false, with errno saying why, when a
// write failed.
bool encode_indexed_png(std::FILE* file, const IndexedImage& image);

}  // namespace host
