/*
 * Reads the EXIF orientation of a photo and rearranges its pixels so that it stands upright. A
 * JPEG and a bare EXIF block share one reader, which answers 1, meaning leave as is, whenever the
 * tag is absent or malformed. Callers pass that number on to upright.
 */
#include "picture/photo_orientation.h"

#include <libexif/exif-data.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace drowsmere::picture {
namespace {

struct ExifFree {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};

// libexif takes a JPEG, in which it finds the APP1 segment itself, or an
// EXIF block that starts with the "Exif" header.
int orientation_in(std::span<const std::uint8_t> bytes) {
    // The length is capped at 1 GiB so that it fits libexif's unsigned int.
    const std::unique_ptr<ExifData, ExifFree> data(
        exif_data_new_from_data(bytes.data(), static_cast<unsigned int>(std::min<std::size_t>(bytes.size(), 1u << 30))));
    if (!data) return 1;
    ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    // exif_get_short reads two bytes, so the entry's format and size are checked first.
    if (!entry || entry->format != EXIF_FORMAT_SHORT || entry->components != 1 || entry->size < 2) return 1;
    const int orientation = exif_get_short(entry->data, exif_data_get_byte_order(data.get()));
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

}  // namespace

int exif_orientation(std::span<const std::uint8_t> jpeg) { return orientation_in(jpeg); }

int exif_block_orientation(std::span<const std::uint8_t> tiff) {
    // A bare block lacks the header that libexif looks for, so it is put in front of a copy.
    constexpr std::array<std::uint8_t, 6> exif_header{'E', 'x', 'i', 'f', 0, 0};
    std::vector<std::uint8_t> block(exif_header.begin(), exif_header.end());
    block.insert(block.end(), tiff.begin(), tiff.end());
    return orientation_in(block);
}

RgbImage upright(RgbImage image, int orientation) {
    if (orientation < 2 || orientation > 8) return image;
    const int w = image.width, h = image.height;
    const bool turned = turns_sideways(orientation);
    RgbImage out(turned ? h : w, turned ? w : h, RgbImage::Unset{});
    // Walks the output and looks up the source of each pixel, so none is left unwritten. For
    // orientation 6, a 4 x 3 image gives a 3 x 4 one: output (0, 0) comes from source (0, 2), the
    // bottom left corner, and output (2, 3) from (3, 0).
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            int sx = x, sy = y;
            switch (orientation) {
                case 2: sx = w - 1 - x; break;                     // mirrored
                case 3: sx = w - 1 - x; sy = h - 1 - y; break;     // upside down
                case 4: sy = h - 1 - y; break;                     // mirrored upside down
                case 5: sx = y; sy = x; break;                     // mirrored, turned
                case 6: sx = y; sy = h - 1 - x; break;             // held turned clockwise
                case 7: sx = w - 1 - y; sy = h - 1 - x; break;     // mirrored, turned
                case 8: sx = w - 1 - y; sy = x; break;             // held turned anticlockwise
                default: break;
            }
            std::copy_n(image.at(sx, sy), 3, out.at(x, y));
        }
    return out;
}

}  // namespace drowsmere::picture
