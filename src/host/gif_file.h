#pragma once
// An animated GIF being written with giflib, one frame at a time. Every
// failure throws FrontEndError; the file is closed by the destructor if
// close() was not reached.
#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "host/frame_image.h"
#include "host/gif_canvas.h"

struct GifFileType;

namespace host {

using GifPalette = std::array<Rgb8, 256>;

class GifWriter {
public:
    explicit GifWriter(const std::filesystem::path& path);
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // Writes the header; frames whose palette equals `global` carry no table of their own.
    void begin(const GifPalette& global);
    // One frame: the indices of `rect` (row by row) in `palette`, shown for
    // `delay_cs` and left in place afterwards; `transparent` is an index that
    // leaves the pixel below as it is, or -1.
    void put_frame(const GifPalette& palette, const GifRect& rect, std::span<const std::uint8_t> pixels, int transparent,
                   int delay_cs);
    // Finishes the file; throws when anything could not be written.
    void close();

private:
    void check(int result, const char* what);

    std::filesystem::path path_;
    GifFileType* gif_ = nullptr;
    std::optional<GifPalette> global_;
};

}  // namespace host
