#pragma once
#include <filesystem>
#include <string>

#include "host/frame_image.h"

namespace host {

// Writes `image` as an 8-bit indexed PNG with its 256-colour palette. Returns
// an empty string, or what went wrong.
std::string write_indexed_png(const std::filesystem::path& path, const IndexedImage& image);

}  // namespace host
