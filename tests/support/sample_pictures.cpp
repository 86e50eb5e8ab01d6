/*
 * Makes the converter's test inputs in memory: raw pixels are generated first, then encoded by
 * libpng or TurboJPEG. The files with altered headers start as real encodings of a tiny flat
 * picture, whose size fields are then overwritten in place while the image data stays as it was.
 * Encoding failures are thrown as exceptions, so callers receive either a complete file or none.
 */
#include "support/sample_pictures.h"

#include <png.h>
#include <turbojpeg.h>

#include <cstdlib>

#include <array>
#include <stdexcept>
#include <string>

#include "support/exif_orientation.h"

namespace testing_support {
namespace {

// The PNG chunk checksum (CRC-32, polynomial 0xEDB88320), for headers the
// tests rewrite.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
    // The register starts as all ones and is inverted at the end, as PNG requires. In the loop, 0
    // - (crc & 1) is a mask of all ones or all zeros, so the polynomial is applied only when a 1
    // bit is shifted out.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

// Overwrites `size` bytes that must already exist, most significant first: 320 in two bytes
// becomes 01 40.
void put_big_endian(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * (size - 1 - i)));
}

}  // namespace

picture::RgbImage gradient_picture(int width, int height) {
    picture::RgbImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = image.at(x, y);
            // Width and height must both be at least 2, or a divisor here is zero. At width 5 the
            // reds are 0, 63, 127, 191, 255; blue falls from 255 at the top left to 0 at the
            // bottom right.
            p[0] = static_cast<std::uint8_t>(x * 255 / (width - 1));
            p[1] = static_cast<std::uint8_t>(y * 255 / (height - 1));
            p[2] = static_cast<std::uint8_t>(255 - (x + y) * 255 / (width + height - 2));
        }
    return image;
}

picture::RgbImage flat_picture(int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    picture::RgbImage image(width, height);
    for (std::size_t i = 0; i < image.pixel_count(); ++i) {
        image.rgb[i * 3] = red;
        image.rgb[i * 3 + 1] = green;
        image.rgb[i * 3 + 2] = blue;
    }
    return image;
}

std::vector<std::uint8_t> png_bytes(int width, int height, std::uint32_t format, const void* pixels,
                                    const void* colormap, int colormap_entries) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    image.colormap_entries = static_cast<png_uint_32>(colormap_entries);
    png_alloc_size_t size = 0;
    // With no buffer, libpng only reports the size needed; the second call does the writing.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, colormap))
        throw std::runtime_error(std::string("png size: ") + image.message);
    std::vector<std::uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels, 0, colormap))
        throw std::runtime_error(std::string("png: ") + image.message);
    bytes.resize(size);
    return bytes;
}

std::vector<std::uint8_t> png_bytes(const picture::RgbImage& image) {
    return png_bytes(image.width, image.height, PNG_FORMAT_RGB, image.rgb.data());
}

std::vector<std::uint8_t> jpeg_bytes(int width, int height, int pixel_format, int subsampling, const void* pixels) {
    tjhandle handle = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // Pitch 0 means tightly packed rows. Because `out` starts null, TurboJPEG allocates the buffer
    // itself, and it has to be released with tjFree.
    const int status = tjCompress2(handle, static_cast<const unsigned char*>(pixels), width, 0, height, pixel_format,
                                   &out, &size, subsampling, 95, 0);
    std::vector<std::uint8_t> bytes;
    if (status == 0) bytes.assign(out, out + size);
    tjFree(out);
    tjDestroy(handle);
    // Thrown only after the buffer and handle are released, so a failure does not leak them.
    if (status != 0) throw std::runtime_error("jpeg compression failed");
    return bytes;
}

std::vector<std::uint8_t> jpeg_bytes(const picture::RgbImage& image) {
    // 4:4:4 keeps colour at full resolution, so neighbouring pixels do not share chroma samples.
    return jpeg_bytes(image.width, image.height, TJPF_RGB, TJSAMP_444, image.rgb.data());
}

std::vector<std::uint8_t> with_exif_orientation(const std::vector<std::uint8_t>& jpeg, int orientation) {
    const std::vector<std::uint8_t> saved = exif_orientation_block(orientation, ExifOrder::little_endian);
    // A segment's length counts its own two bytes but not the marker: a 300-byte block gives 302,
    // written 01 2E.
    const std::size_t length = saved.size() + 2;
    // An APP1 segment right after the start-of-image marker.
    std::vector<std::uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
    out.push_back(0xFF);
    out.push_back(0xE1);
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    out.push_back(static_cast<std::uint8_t>(length & 0xFF));
    out.insert(out.end(), saved.begin(), saved.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

std::vector<std::uint8_t> png_claiming(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> bytes = png_bytes(flat_picture(2, 2, 10, 20, 30));
    // Signature (8), then the IHDR chunk: length (4), "IHDR", width, height, ..., CRC.
    put_big_endian(bytes, 16, width, 4);
    put_big_endian(bytes, 20, height, 4);
    // The CRC covers the type and the 13 data bytes, 17 from offset 12, but not the length. It
    // must be computed after both sizes are written, or a decoder would reject the chunk for its
    // checksum before considering the size.
    put_big_endian(bytes, 29, crc32(bytes.data() + 12, 17), 4);
    return bytes;
}

std::vector<std::uint8_t> jpeg_claiming(std::uint16_t width, std::uint16_t height) {
    std::vector<std::uint8_t> bytes = jpeg_bytes(flat_picture(8, 8, 10, 20, 30));
    // The frame header: FFC0, length, precision, then height and width.
    for (std::size_t i = 2; i + 9 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
            // Marker, length and precision take five bytes, so height is at i + 5 and width at i +
            // 7. JPEG puts height first, unlike PNG.
            put_big_endian(bytes, i + 5, height, 2);
            put_big_endian(bytes, i + 7, width, 2);
            return bytes;
        }
    throw std::runtime_error("no frame header in the JPEG");
}

std::filesystem::path test_photo(const std::string& name) {
    // `name` should be relative, since joining an absolute path would discard the folder.
    const std::filesystem::path path = std::filesystem::path("/usr/lib/python3/dist-packages/skimage/data") / name;
    if (!std::filesystem::exists(path))
        throw std::runtime_error(path.string() + " is missing: install python3-skimage (scripts/deps.sh test)");
    return path;
}

}  // namespace testing_support
