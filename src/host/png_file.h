#pragma once
#include <filesystem>
#include <string>

#include "host/frame_image.h"

namespace host {

// Writes `image` as an 8-bit indexed PNG with its 256-colour palette. Returns
// an empty string, or what went wrong; a half-written file is removed when it
// is a plain file of its own (never what a link or a device name stood for).
std::string write_indexed_png(const std::filesystem::path& path, const IndexedImage& image);

}  // namespace host
