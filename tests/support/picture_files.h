#pragma once
// Pictures as 8-bit RGB, read from the files tests compare: PNGs (the frame
// export's, golden pictures) and xwd dumps of an X window.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct Rgb {
    std::uint8_t red, green, blue;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct RgbPicture {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;  // row by row
    Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
    friend bool operator==(const RgbPicture&, const RgbPicture&) = default;
};

// Empty when the file is missing or no PNG.
std::optional<RgbPicture> read_png(const std::filesystem::path& path);
bool write_png(const std::filesystem::path& path, const RgbPicture& picture);
// A window's contents as `xwd` dumps them (true colour, 32 bits a pixel).
std::optional<RgbPicture> read_xwd(const std::string& bytes);

}  // namespace testing_support
