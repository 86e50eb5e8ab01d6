#pragma once
#include <cstdio>
#include <filesystem>
#include <string>

#include "host/frame_image.h"

namespace host {

// Writes `image` as an 8-bit indexed PNG with its 256-colour palette. Returns
// an empty string, or what went wrong; a half-written file is removed when it
// is a plain file of its own (never what a link or a device name stood for).
std::string write_indexed_png(const std::filesystem::path& path, const IndexedImage& image);

// Encodes `image` as that PNG into an open stream and flushes it; false, with
// errno saying why, when a write failed.
bool encode_indexed_png(std::FILE* file, const IndexedImage& image);

}  // namespace host
