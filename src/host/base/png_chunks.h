#pragma once
// The pieces every PNG the program writes is made of: the signature, chunks
// with their CRCs, and the zlib stream of the picture data, deflated with one
// zlib state kept for picture after picture.
#include <zlib.h>

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace host {

// The eight bytes every PNG file starts with.
inline constexpr std::array<std::uint8_t, 8> png_signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// A whole chunk: its length, `type` (four letters), `data` and the CRC.
void append_png_chunk(std::vector<std::uint8_t>& out, std::string_view type, std::span<const std::uint8_t> data);
void append_big_endian_32(std::vector<std::uint8_t>& out, std::uint32_t value);
void append_big_endian_16(std::vector<std::uint8_t>& out, std::uint16_t value);

// What every PNG of ours starts with: the signature, then the header chunk of
// an 8-bit picture of `colour_type` (2 RGB, 3 palette), deflated, adaptively
// filtered, not interlaced.
void append_png_start(std::vector<std::uint8_t>& out, std::size_t width, std::size_t height, std::uint8_t colour_type);

// A zlib deflate state, set up once and reset for each stream.
class Deflater {
public:
    Deflater() = default;
    ~Deflater();
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // `input` as one whole zlib stream at `level` (0-9) with a window of
    // 2^window_bits bytes (9-15), appended to `out`. Throws
    // std::runtime_error when zlib cannot (no memory).
    void deflate(std::span<const std::uint8_t> input, int level, int window_bits, std::vector<std::uint8_t>& out);

private:
    z_stream stream_{};
    bool ready_ = false;
    int level_ = -1;
    int window_bits_ = 0;
};

}  // namespace host
