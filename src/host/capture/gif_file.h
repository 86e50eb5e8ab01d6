#pragma once
// An animated GIF being written with giflib, one frame at a time, into an
// OutputFile: it takes its name only at close(), and a writer destroyed
// before then leaves nothing. Every failure throws FrontEndError.
#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/base/output_file.h"
#include "host/capture/gif_canvas.h"
#include "monitor/frame_image.h"

struct GifFileType;

namespace host {

using GifPalette = std::array<Rgb8, 256>;

class GifWriter {
public:
    // Creates the working file; throws when the name or its folder cannot take it.
    explicit GifWriter(const std::filesystem::path& path);
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    const std::filesystem::path& working_path() const { return file_.working_path(); }

    // Writes the header of a `width` x `height` screen; frames whose palette
    // equals `global` carry no table of their own.
    void begin(const GifPalette& global, int width, int height);
    // One frame: the indices of `rect` (row by row) in `palette`, shown for
    // `delay_cs` and left in place afterwards; `transparent` is an index that
    // leaves the pixel below as it is, or -1.
    void put_frame(const GifPalette& palette, const GifRect& rect, std::span<const std::uint8_t> pixels, int transparent,
                   int delay_cs);
    // Finishes the file and puts it in place under its name; throws when
    // anything could not be written.
    void close();

private:
    static int write_bytes(GifFileType* gif, const unsigned char* bytes, int length);
    void check(int result, const char* what);
    void end_encoder() noexcept;

    OutputFile file_;
    GifFileType* gif_ = nullptr;
    std::optional<GifPalette> global_;
    std::string write_error_;  // why the last write failed, in the file's own words
};

}  // namespace host
