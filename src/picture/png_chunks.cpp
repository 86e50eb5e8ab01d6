/*
 * Steps from chunk header to chunk header without looking at the data or checksums, stopping at
 * IEND, at a false length or when no whole header is left. The longest eXIf length goes back to
 * the PNG decoder, which decides from it whether libpng may keep that chunk.
 */
#include "picture/png_chunks.h"

#include <algorithm>
#include <string>

#include "picture/bad_picture.h"

namespace drowsmere::picture {
namespace {

constexpr std::size_t signature_bytes = 8;
constexpr std::size_t header_bytes = 8;  // length, type
constexpr std::size_t crc_bytes = 4;

std::uint32_t big_endian(const std::uint8_t* p) {
    // Widened before shifting: a byte of 0x80 or more would otherwise reach an int's sign bit.
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

// Only letters are a chunk's name; other bytes would put controls on the
// user's terminal.
std::string chunk_name(const std::uint8_t* type) {
    const bool letters = std::all_of(type, type + 4, [](std::uint8_t c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
    return letters ? "the " + std::string(type, type + 4) + " chunk" : "a chunk";
}

}  // namespace

PngChunkLengths check_png_chunk_lengths(std::span<const std::uint8_t> file) {
    PngChunkLengths lengths;
    // A file shorter than the signature starts at its own end, so the subtraction below cannot
    // wrap.
    std::size_t at = std::min(signature_bytes, file.size());
    while (file.size() - at >= header_bytes) {
        const std::uint8_t* header = file.data() + at;
        const std::uint64_t claimed = big_endian(header);
        const std::size_t left = file.size() - at - header_bytes;
        // The sum is 64-bit, so a claim of 0xFFFFFFFF cannot wrap past the test. In a 50-byte file
        // the first chunk has 34 bytes left and may claim 30; the step then lands exactly on 50.
        if (claimed + crc_bytes > left)
            throw BadPicture("a damaged or truncated PNG (" + chunk_name(header + 4) + " claims " +
                             std::to_string(claimed) + " bytes, but the file has " +
                             std::to_string(left >= crc_bytes ? left - crc_bytes : 0) + " more)");
        at += header_bytes + static_cast<std::size_t>(claimed) + crc_bytes;
        const auto is = [&](const char* type) { return std::equal(header + 4, header + 8, type); };
        if (is("eXIf")) lengths.longest_exif = std::max(lengths.longest_exif, static_cast<std::uint32_t>(claimed));
        if (is("IEND")) break;  // what follows is not the picture's
    }
    return lengths;
}

}  // namespace drowsmere::picture
