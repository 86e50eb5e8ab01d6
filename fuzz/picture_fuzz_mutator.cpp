// Every PNG chunk ends in a CRC, and a mutation inside a chunk almost always
// breaks it: libpng then refuses the file at that chunk without looking
// further, and the fuzzer never learns what the changed bytes would have
// done. So after libFuzzer's own mutation the CRC of each whole chunk is made
// right again, for all but one input in sixteen, which keep a wrong CRC for
// the reader's refusal of one. Anything that is not a PNG is left as mutated.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t max_size);

namespace {

constexpr std::array<std::uint8_t, 8> png_signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The CRC-32 of ISO 3309 that PNG uses (reflected, polynomial 0xEDB88320).
constexpr std::array<std::uint32_t, 256> crc_table = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

std::uint32_t crc32(const std::uint8_t* bytes, std::size_t size) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) c = crc_table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::uint32_t read_be32(const std::uint8_t* at) {
    return (std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) | (std::uint32_t{at[2]} << 8) | at[3];
}

void write_be32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// Chunk by chunk: length, type, data, CRC over type and data. A chunk that
// claims more than the file holds ends the walk, its lie left for the reader.
void fix_chunk_crcs(std::uint8_t* data, std::size_t size) {
    std::size_t at = png_signature.size();
    while (size - at >= 12) {
        const std::uint32_t length = read_be32(data + at);
        if (length > size - at - 12) return;
        write_be32(data + at + 8 + length, crc32(data + at + 4, 4 + std::size_t{length}));
        at += 12 + std::size_t{length};
    }
}

}  // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                               unsigned int seed) {
    size = LLVMFuzzerMutate(data, size, max_size);
    if (seed % 16 != 0 && size >= png_signature.size() &&
        std::memcmp(data, png_signature.data(), png_signature.size()) == 0)
        fix_chunk_crcs(data, size);
    return size;
}
