#pragma once
// A PNG's chunk lengths, checked against the file before the decoder sees
// it: a decoder takes memory for a chunk as its header claims, before it
// finds the file too short, so a file of a hundred bytes could claim 2 GiB.
#include <cstdint>
#include <span>

namespace drowsmere::picture {

struct PngChunkLengths {
    // The decoder keeps an eXIf chunk whole in memory, however long.
    std::uint32_t longest_exif = 0;
};

// Throws BadPicture, naming the chunk, when one (up to IEND) claims more
// bytes than the file holds after its header. A file that ends inside a
// chunk's header claims nothing and is left to the decoder.
PngChunkLengths check_png_chunk_lengths(std::span<const std::uint8_t> file);

}  // namespace drowsmere::picture
