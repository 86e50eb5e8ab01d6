#pragma once
// A run's frame export (--frames DIR) as the pictures a recording of the same
// run must hold: each PNG put on the 640x400 recording screen by repeating
// its pixels (mode 13h doubled both ways, the text page downwards), and a
// picture that shows the same colours as the one before it merged into it.
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace video_testing {

struct ExportedPicture {
    std::uint64_t retrace = 0;      // the first retrace that showed it
    double time_ms = 0;             // when that retrace began, as the index says
    std::string mode;               // "13h" or "03h"
    std::vector<std::uint8_t> rgb;  // 640 x 400 packed RGB
    // The PNG's own pixels, packed RGB.
    int width = 0, height = 0;
    std::vector<std::uint8_t> own_rgb;
};

struct ExportedRun {
    std::string error;  // empty when the folder read
    std::vector<ExportedPicture> pictures;
};

inline bool read_png_on_screen(const std::filesystem::path& path, std::vector<std::uint8_t>& screen,
                               std::vector<std::uint8_t>* own = nullptr, int* own_width = nullptr,
                               int* own_height = nullptr) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return false;
    const int width = static_cast<int>(image.width), height = static_cast<int>(image.height);
    if (own) *own = pixels;
    if (own_width) *own_width = width;
    if (own_height) *own_height = height;
    // The 720x400 text page goes on the screen by the 8 left columns of each
    // 9-dot cell; the 320x200 graphics screen doubled both ways.
    const bool text = width == 720 && height == 400;
    if (!text && (width <= 0 || height <= 0 || 640 % width != 0 || 400 % height != 0)) return false;
    const int sx = text ? 1 : 640 / width, sy = 400 / height;
    screen.resize(640 * 400 * 3);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x) {
            const int source_x = text ? x / 8 * 9 + x % 8 : x / sx;
            for (int c = 0; c < 3; ++c)
                screen[static_cast<std::size_t>((y * 640 + x) * 3 + c)] =
                    pixels[static_cast<std::size_t>(((y / sy) * width + source_x) * 3 + c)];
        }
    return true;
}

inline ExportedRun read_exported_run(const std::filesystem::path& folder) {
    ExportedRun run;
    std::ifstream index(folder / "frames.csv");
    if (!index) {
        run.error = "no frames.csv in " + folder.string();
        return run;
    }
    std::string line;
    std::getline(index, line);  // the header
    while (std::getline(index, line)) {
        std::stringstream cells(line);
        std::string file, retrace, time;
        std::getline(cells, file, ',');
        std::getline(cells, retrace, ',');
        std::getline(cells, time, ',');
        ExportedPicture picture;
        std::getline(cells, picture.mode, ',');
        picture.retrace = std::stoull(retrace);
        picture.time_ms = std::stod(time);
        if (!read_png_on_screen(folder / file, picture.rgb, &picture.own_rgb, &picture.width, &picture.height)) {
            run.error = "cannot read " + (folder / file).string();
            return run;
        }
        if (!run.pictures.empty() && run.pictures.back().rgb == picture.rgb) continue;
        run.pictures.push_back(std::move(picture));
    }
    return run;
}

}  // namespace video_testing
