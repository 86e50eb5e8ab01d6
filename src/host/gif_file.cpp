/*
 * Writes an endlessly looping GIF through giflib, one frame at a time. The constructor opens the
 * file, begin writes the screen size, the shared colour table and the loop block, put_frame adds
 * one rectangle with its delay, and close ends the file. The calls must come in that order,
 * because the blocks go out as they are made.
 */
#include "host/gif_file.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <cerrno>

#include <cstring>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "host/front_end_error.h"

namespace host {
namespace {

// Frees the map with giflib's own function, also when an exception cuts the caller short.
struct ColorMapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using ColorMap = std::unique_ptr<ColorMapObject, ColorMapDeleter>;

ColorMap make_color_map(const GifPalette& palette) {
    std::array<GifColorType, 256> colours{};
    for (std::size_t i = 0; i < palette.size(); ++i) colours[i] = {palette[i].red, palette[i].green, palette[i].blue};
    ColorMap map(GifMakeMapObject(256, colours.data()));
    if (!map) throw FrontEndError("out of memory for a GIF colour table");
    return map;
}

}  // namespace

GifWriter::GifWriter(const std::filesystem::path& path) : path_(path) {
    // Opened here rather than by giflib, which would make the file readable by its owner only.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throw FrontEndError("cannot write " + path_.string() + ": " + std::strerror(errno));
    int error = 0;
    // Once this succeeds, closing the GIF also closes the descriptor; on failure it is still ours
    // to close.
    gif_ = EGifOpenFileHandle(fd, &error);
    if (!gif_) {
        ::close(fd);
        throw FrontEndError("cannot write " + path_.string() + ": " + GifErrorString(error));
    }
    // Asks for GIF89a, which the loop and timing extensions belong to. It must be set before begin
    // writes the header.
    EGifSetGifVersion(gif_, true);
}

GifWriter::~GifWriter() {
    // gif_ is still set here if close() was not called, for instance after an exception. A
    // destructor should not throw, so the result is ignored.
    if (gif_) EGifCloseFile(gif_, nullptr);
}

void GifWriter::check(int result, const char* what) {
    if (result == GIF_OK) return;
    // giflib returns null for a code it does not know, hence the fallback word below.
    const char* reason = GifErrorString(gif_->Error);
    throw FrontEndError(std::string("cannot write ") + what + " to " + path_.string() + ": " + (reason ? reason : "error"));
}

void GifWriter::begin(const GifPalette& global) {
    // Kept so that put_frame can tell when a frame needs no colour table of its own.
    global_ = global;
    const ColorMap map = make_color_map(global);
    check(EGifPutScreenDesc(gif_, gif_screen_width, gif_screen_height, 8, 0, map.get()), "the header");
    // Loop for ever, as a picture on a web page is expected to.
    static const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    // A 1 for the loop setting, then the repeat count in two bytes, low byte first; 0 means
    // without end.
    static const GifByteType loop_forever[] = {1, 0, 0};
    check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE), "the loop block");
    check(EGifPutExtensionBlock(gif_, sizeof application, application), "the loop block");
    check(EGifPutExtensionBlock(gif_, sizeof loop_forever, loop_forever), "the loop block");
    check(EGifPutExtensionTrailer(gif_), "the loop block");
}

void GifWriter::put_frame(const GifPalette& palette, const GifRect& rect, std::span<const std::uint8_t> pixels,
                          int transparent, int delay_cs) {
    // The rows below are cut out by the rectangle's width: 10x4 needs exactly 40 indices.
    if (pixels.size() != static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height))
        throw std::logic_error("a GIF frame's pixels do not fill its rectangle");
    GraphicsControlBlock control{};
    // The frame stays on the screen, so the next one need only cover what changed, and its
    // transparent pixels show this one.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    // In hundredths of a second: 50 is half a second.
    control.DelayTime = delay_cs;
    // -1 means no transparent index, both to giflib and from GifCanvas::frame_pixels.
    control.TransparentColor = transparent;
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&control, extension);
    check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension), "a frame's timing");

    ColorMap local;
    // A null local map makes the frame use the global table, saving 768 bytes of colours.
    if (!global_ || palette != *global_) local = make_color_map(palette);
    check(EGifPutImageDesc(gif_, rect.left, rect.top, rect.width, rect.height, false, local.get()), "a frame");
    // EGifPutLine takes a pointer to writable pixels, so each row goes through this buffer.
    std::vector<GifPixelType> line(static_cast<std::size_t>(rect.width));
    for (std::size_t y = 0; y < static_cast<std::size_t>(rect.height); ++y) {
        const auto row = pixels.subspan(y * line.size(), line.size());
        std::copy(row.begin(), row.end(), line.begin());
        check(EGifPutLine(gif_, line.data(), rect.width), "a frame");
    }
}

void GifWriter::close() {
    GifFileType* gif = gif_;
    // Cleared before closing, so that the destructor does not close it again, even when this
    // throws.
    gif_ = nullptr;
    int error = 0;
    if (EGifCloseFile(gif, &error) != GIF_OK)
        throw FrontEndError("cannot finish " + path_.string() + ": " + GifErrorString(error));
}

}  // namespace host
