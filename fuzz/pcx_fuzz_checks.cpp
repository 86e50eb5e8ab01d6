#include "pcx_fuzz_checks.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "pc/dos_memory.h"

using namespace drowsmere;

namespace fuzz {
namespace {

struct Expected {
    std::array<std::uint8_t, 128> header;
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(picture_block_bytes);
    std::array<std::uint8_t, 768> palette;
};

// The format worked out from the file alone: a read past the end is 255,
// runs stop at the block's last byte, the palette is the file's last 768
// bytes shifted to six bits (all 255 when the file is shorter than that).
Expected model(const std::uint8_t* data, std::size_t size) {
    Expected e;
    std::size_t at = 0;
    auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0xFF; };
    for (auto& byte : e.header) byte = next();
    std::uint32_t count = 0;
    while (count <= picture_pixel_count) {
        const std::uint8_t b = next();
        const std::uint8_t value = b >= 192 ? next() : b;
        const std::uint32_t times = b >= 192 ? b - 192u : 1u;
        if (count < picture_block_bytes)
            std::fill_n(e.pixels.begin() + count, std::min(times, picture_block_bytes - count), value);
        count += times;
    }
    for (std::size_t i = 0; i < e.palette.size(); ++i)
        e.palette[i] = size >= 768 ? static_cast<std::uint8_t>(data[size - 768 + i] >> 2) : 0xFF;
    return e;
}

void require(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

void guard_window(std::uint8_t* pixels) {
    std::fill(pixels + picture_block_bytes, pixels + pc::block_window_bytes, guard_byte);
}

void check_loaded(const std::uint8_t* file, std::size_t size, const Picture& picture) {
    const Expected expected = model(file, size);
    require(std::equal(expected.header.begin(), expected.header.end(), picture.header));
    require(std::equal(expected.pixels.begin(), expected.pixels.end(), picture.pixels));
    require(std::all_of(picture.pixels + picture_block_bytes, picture.pixels + pc::block_window_bytes,
                        [](std::uint8_t b) { return b == guard_byte; }));
    for (int i = 0; i < 256; ++i) {
        require(picture.palette[i].red == expected.palette[i * 3]);
        require(picture.palette[i].green == expected.palette[i * 3 + 1]);
        require(picture.palette[i].blue == expected.palette[i * 3 + 2]);
    }
}

}  // namespace fuzz
