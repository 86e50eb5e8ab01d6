#include "host/base/png_file.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <vector>


namespace host {
namespace {

// libpng reports a failed write through its error handler; the message it
// would print says less than errno does, so it is kept quiet and the caller
// tells the user instead. Nothing is thrown through libpng, which is C.
void quiet_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void quiet_warning(png_structp, png_const_charp) {}

// The part between setjmp and the jump back, in a function of its own so
// that no local of the caller changes while a jump may come.
bool encode(png_structp png, png_infop info, std::FILE* file, const IndexedImage& image, std::vector<png_bytep>& rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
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
        rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(
            image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width));
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

}  // namespace

bool encode_indexed_png(std::FILE* file, const IndexedImage& image) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet_error, quiet_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        errno = ENOMEM;
        return false;
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    errno = 0;
    const bool encoded = encode(png, info, file, image, rows);
    const int saved_errno = errno;
    png_destroy_write_struct(&png, &info);
    if (!encoded) {
        errno = saved_errno != 0 ? saved_errno : EIO;
        return false;
    }
    return std::fflush(file) == 0;
}

}  // namespace host
