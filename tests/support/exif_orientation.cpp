/*
 * Builds a one-tag EXIF block by letting libexif serialise it, with one byte order used for both
 * the structure and the orientation value.
 */
#include "support/exif_orientation.h"

#include <libexif/exif-data.h>

#include <cstdlib>
#include <stdexcept>

namespace testing_support {

std::vector<std::uint8_t> exif_orientation_block(int orientation, ExifOrder order) {
    const ExifByteOrder byte_order = order == ExifOrder::big_endian ? EXIF_BYTE_ORDER_MOTOROLA : EXIF_BYTE_ORDER_INTEL;
    ExifData* data = exif_data_new();
    exif_data_set_byte_order(data, byte_order);
    ExifEntry* entry = exif_entry_new();
    // The entry joins its IFD first, because exif_entry_initialize finds the byte order through
    // the entry's parents; the IFD holds its own reference, so both are released below.
    exif_content_add_entry(data->ifd[EXIF_IFD_0], entry);
    exif_entry_initialize(entry, EXIF_TAG_ORIENTATION);
    exif_set_short(entry->data, byte_order, static_cast<ExifShort>(orientation));
    unsigned char* saved = nullptr;
    unsigned int size = 0;
    exif_data_save_data(data, &saved, &size);
    exif_entry_unref(entry);
    exif_data_unref(data);
    if (!saved) throw std::runtime_error("libexif wrote no EXIF block");
    std::vector<std::uint8_t> block(saved, saved + size);
    std::free(saved);
    return block;
}

}  // namespace testing_support
