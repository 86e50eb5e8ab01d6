#include "host/capture/gif_file.h"

#include <gif_lib.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "host/base/front_end_error.h"

namespace host {
namespace {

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

GifWriter::GifWriter(const std::filesystem::path& path) : file_(path) {
    int error = 0;
    gif_ = EGifOpen(this, write_bytes, &error);
    if (!gif_) throw FrontEndError("cannot write " + path.string() + ": " + GifErrorString(error));
    EGifSetGifVersion(gif_, true);
}

GifWriter::~GifWriter() { end_encoder(); }

// giflib is C: nothing may be thrown through it. A failed write is kept and
// reported once giflib has returned its error.
int GifWriter::write_bytes(GifFileType* gif, const unsigned char* bytes, int length) {
    auto* self = static_cast<GifWriter*>(gif->UserData);
    if (length <= 0) return 0;
    try {
        self->file_.write(std::as_bytes(std::span(bytes, static_cast<std::size_t>(length))));
    } catch (const std::exception& error) {
        if (self->write_error_.empty()) self->write_error_ = error.what();
        return 0;
    }
    return length;
}

void GifWriter::end_encoder() noexcept {
    if (!gif_) return;
    // giflib keeps its own copy of the last frame's colour table and lets go
    // of it only when the next frame brings another one: one that brings
    // none, or the end of the file, would leave it behind.
    GifFreeMapObject(gif_->Image.ColorMap);
    gif_->Image.ColorMap = nullptr;
    EGifCloseFile(gif_, nullptr);
    gif_ = nullptr;
}

void GifWriter::check(int result, const char* what) {
    if (result == GIF_OK) return;
    if (!write_error_.empty()) throw FrontEndError(write_error_);
    const char* reason = GifErrorString(gif_->Error);
    throw FrontEndError(std::string("cannot write ") + what + " to " + file_.final_path().string() + ": " +
                        (reason ? reason : "error"));
}

void GifWriter::begin(const GifPalette& global, int width, int height) {
    global_ = global;
    const ColorMap map = make_color_map(global);
    check(EGifPutScreenDesc(gif_, width, height, 8, 0, map.get()), "the header");
    // Loop for ever, as a picture on a web page is expected to.
    static const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType loop_forever[] = {1, 0, 0};
    check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE), "the loop block");
    check(EGifPutExtensionBlock(gif_, sizeof application, application), "the loop block");
    check(EGifPutExtensionBlock(gif_, sizeof loop_forever, loop_forever), "the loop block");
    check(EGifPutExtensionTrailer(gif_), "the loop block");
}

void GifWriter::put_frame(const GifPalette& palette, const GifRect& rect, std::span<const std::uint8_t> pixels,
                          int transparent, int delay_cs) {
    if (pixels.size() != static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height))
        throw std::logic_error("a GIF frame's pixels do not fill its rectangle");
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delay_cs;
    control.TransparentColor = transparent;
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&control, extension);
    check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension), "a frame's timing");

    ColorMap local;
    if (!global_ || palette != *global_) local = make_color_map(palette);
    // See end_encoder: a frame without a table of its own would leave the
    // copy of the one before behind.
    if (!local) {
        GifFreeMapObject(gif_->Image.ColorMap);
        gif_->Image.ColorMap = nullptr;
    }
    check(EGifPutImageDesc(gif_, rect.left, rect.top, rect.width, rect.height, false, local.get()), "a frame");
    std::vector<GifPixelType> line(static_cast<std::size_t>(rect.width));
    for (std::size_t y = 0; y < static_cast<std::size_t>(rect.height); ++y) {
        const auto row = pixels.subspan(y * line.size(), line.size());
        std::copy(row.begin(), row.end(), line.begin());
        check(EGifPutLine(gif_, line.data(), rect.width), "a frame");
    }
}

void GifWriter::close() {
    GifFreeMapObject(gif_->Image.ColorMap);
    gif_->Image.ColorMap = nullptr;
    int error = 0;
    const int result = EGifCloseFile(gif_, &error);
    gif_ = nullptr;
    if (result != GIF_OK) {
        if (!write_error_.empty()) throw FrontEndError(write_error_);
        throw FrontEndError("cannot finish " + file_.final_path().string() + ": " + GifErrorString(error));
    }
    file_.commit();
}

}  // namespace host
