#include "host/png_file.h"

#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace host {
namespace {

// Only a plain file that this write truncated is ours to take away again: a
// pipe, a device or a link of that name was there before and stays.
bool is_own_plain_file(FILE* file, const std::filesystem::path& path) {
    struct stat info {};
    std::error_code error;
    return ::fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && !std::filesystem::is_symlink(path, error);
}

// libpng reports a failed write through its error handler; the message it
// would print says less than errno does, so it is kept quiet and the caller
// tells the user instead.
void quiet_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void quiet_warning(png_structp, png_const_charp) {}

}  // namespace

// Encodes `image` into `file`; false (errno telling why) when a write failed.
bool encode_indexed_png(FILE* file, const IndexedImage& image) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet_error, quiet_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        errno = ENOMEM;
        return false;
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    if (setjmp(png_jmpbuf(png))) {
        const int saved_errno = errno;
        png_destroy_write_struct(&png, &info);
        errno = saved_errno;
        return false;
    }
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
        rows[y] = const_cast<png_bytep>(image.pixels.data() + static_cast<std::size_t>(y) * image.width);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fflush(file) == 0;
}

std::string write_indexed_png(const std::filesystem::path& path, const IndexedImage& image) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return "cannot create " + path.string() + ": " + std::strerror(errno);
    const bool removable = is_own_plain_file(file, path);
    const bool written = encode_indexed_png(file, image);
    const int saved_errno = errno;
    const bool closed = std::fclose(file) == 0;
    if (written && closed) return {};
    std::error_code ignored;
    if (removable) std::filesystem::remove(path, ignored);
    return "cannot write " + path.string() + ": " + std::strerror(written ? errno : saved_errno);
}

}  // namespace host
