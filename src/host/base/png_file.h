#pragma once
#include <cstdio>
#include <filesystem>
#include <string>

#include "monitor/frame_image.h"

namespace host {

// Writes `image` as an 8-bit indexed PNG with its 256-colour palette, through
// an OutputFile: the picture appears under `path` whole or not at all, and
// whatever was at `path` before (a link, a pipe) is replaced, never written
// through. Returns an empty string, or the one line that says what went wrong.
std::string write_indexed_png(const std::filesystem::path& path, const IndexedImage& image);

// Encodes `image` as that PNG into an open stream (an OutputFile's) and
// flushes it; false, with errno saying why, when a write failed.
bool encode_indexed_png(std::FILE* file, const IndexedImage& image);

}  // namespace host
