#pragma once
// An animated GIF being written with giflib, one frame at a time. Every
// failure throws FrontEndError; the file is closed by the destructor if
// close() was not reached.
#include <array>
#include <filesystem>
#include <optional>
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
    // One frame: `rect` of `picture`, shown for `delay_cs`, left in place afterwards.
    void put_frame(const ScaledPicture& picture, const GifRect& rect, int delay_cs);
    // Finishes the file; throws when anything could not be written.
    void close();

private:
    void check(int result, const char* what);

    std::filesystem::path path_;
    GifFileType* gif_ = nullptr;
    std::optional<GifPalette> global_;
};

}  // namespace host
