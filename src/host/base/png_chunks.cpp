/*
 * Builds PNG data in memory by appending to a byte vector the caller owns, so signature, chunks
 * and picture data follow in call order. Chunk lengths, CRCs and header sizes go through the
 * big-endian helpers. Deflater keeps one zlib state between calls and rebuilds it only when the
 * level or window changes.
 */
#include "host/base/png_chunks.h"

#include <stdexcept>

namespace host {

void append_big_endian_32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void append_big_endian_16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

void append_png_start(std::vector<std::uint8_t>& out, std::size_t width, std::size_t height, std::uint8_t colour_type) {
    out.insert(out.end(), png_signature.begin(), png_signature.end());
    std::vector<std::uint8_t> header;
    append_big_endian_32(header, static_cast<std::uint32_t>(width));
    append_big_endian_32(header, static_cast<std::uint32_t>(height));
    // With the two sizes this makes 13 data bytes, so the chunk takes 25 with its length, type and
    // CRC; ApngWriter's animation_offset relies on that.
    header.insert(header.end(), {8, colour_type, 0, 0, 0});
    append_png_chunk(out, "IHDR", header);
}

void append_png_chunk(std::vector<std::uint8_t>& out, std::string_view type, std::span<const std::uint8_t> data) {
    append_big_endian_32(out, static_cast<std::uint32_t>(data.size()));
    // An index, since `out` may already hold earlier chunks and its storage moves as it grows.
    const std::size_t typed = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the type and the data, not the length.
    const uLong crc = ::crc32_z(::crc32(0, nullptr, 0), out.data() + typed, out.size() - typed);
    append_big_endian_32(out, static_cast<std::uint32_t>(crc));
}

Deflater::~Deflater() {
    if (ready_) ::deflateEnd(&stream_);
}

void Deflater::deflate(std::span<const std::uint8_t> input, int level, int window_bits, std::vector<std::uint8_t>& out) {
    if (ready_ && (level != level_ || window_bits != window_bits_)) {
        ::deflateEnd(&stream_);
        // Cleared before the new start, so that if that throws, the destructor does not end the
        // stream a second time.
        ready_ = false;
    }
    if (!ready_) {
        stream_ = z_stream{};
        // memLevel 8 and the default strategy: what libpng uses for
        // unfiltered rows, so that a picture deflates to the same bytes.
        if (::deflateInit2(&stream_, level, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::runtime_error("zlib cannot start a stream (out of memory)");
        ready_ = true;
        level_ = level;
        window_bits_ = window_bits;
    } else {
        ::deflateReset(&stream_);
    }
    const std::size_t start = out.size();
    // `input` must not lie inside `out`: this resize may move its storage.
    out.resize(start + ::deflateBound(&stream_, static_cast<uLong>(input.size())));
    stream_.next_in = const_cast<Bytef*>(input.data());
    stream_.avail_in = static_cast<uInt>(input.size());
    stream_.next_out = out.data() + start;
    stream_.avail_out = static_cast<uInt>(out.size() - start);
    // The bound leaves room for all of it: one call finishes the stream.
    const int result = ::deflate(&stream_, Z_FINISH);
    // Cuts the unused room: with start 10, a bound of 100 and 60 left over, 110 - 60 keeps 50
    // bytes, 40 of them new.
    out.resize(out.size() - stream_.avail_out);
    if (result != Z_STREAM_END) throw std::runtime_error("zlib did not finish a stream");
}

}  // namespace host
