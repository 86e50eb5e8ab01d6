#include "host/png_file.h"

#include <png.h>

#include <csetjmp>
#include <exception>
#include <string>
#include <vector>

#include "host/front_end_error.h"
#include "host/output_file.h"

namespace host {
namespace {

// Where libpng's callbacks keep what went wrong: nothing may be thrown
// through libpng, which is C; its error handler jumps back instead.
struct PngTarget {
    OutputFile* file;
    std::string error;
};

void write_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* target = static_cast<PngTarget*>(png_get_io_ptr(png));
    try {
        target->file->write(std::as_bytes(std::span(data, length)));
    } catch (const std::exception& error) {
        target->error = error.what();
        png_error(png, "write failed");
    }
}

void flush_nothing(png_structp) {}

// libpng's own message says less than the write's reason does, so it is kept
// quiet and the caller tells the user instead.
void quiet_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void quiet_warning(png_structp, png_const_charp) {}

// The part between setjmp and the jump back: kept in a function of its own,
// so that no local of the caller changes while a jump may come.
bool encode(png_structp png, png_infop info, const IndexedImage& image, std::vector<png_bytep>& rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    // Palette images compress best unfiltered; a light level keeps a whole
    // show's export to a second or so.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 3);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = {image.palette[i].red, image.palette[i].green, image.palette[i].blue};
    png_set_PLTE(png, info, palette, 256);
    for (int y = 0; y < image.height; ++y)
        rows[static_cast<std::size_t>(y)] =
            const_cast<png_bytep>(image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width));
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

}  // namespace

std::string write_indexed_png(const std::filesystem::path& path, const IndexedImage& image) {
    try {
        OutputFile file(path);
        file.stream();  // buffered: libpng writes its chunks a few bytes at a time
        PngTarget target{&file, {}};
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet_error, quiet_warning);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        if (!png || !info) {
            png_destroy_write_struct(&png, nullptr);
            return "out of memory writing " + path.string();
        }
        png_set_write_fn(png, &target, write_bytes, flush_nothing);
        std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
        const bool encoded = encode(png, info, image, rows);
        png_destroy_write_struct(&png, &info);
        if (!encoded) return target.error.empty() ? "cannot encode " + path.string() + " as a PNG" : target.error;
        file.commit();
        return {};
    } catch (const FrontEndError& error) {
        return error.what();
    }
}

}  // namespace host
