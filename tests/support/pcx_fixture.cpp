/*
 * Builds a PCX picture in memory by appending to one byte vector, so calls must come in file
 * order: header, pixels, palette. The appending methods return the fixture itself for chaining.
 */
#include "support/pcx_fixture.h"

namespace testing_support {

PcxFixture PcxFixture::with_header() {
    PcxFixture f;
    for (int i = 0; i < 128; ++i) f.bytes.push_back(static_cast<std::uint8_t>(i));
    return f;
}

PcxFixture& PcxFixture::literal(std::uint8_t value) {
    bytes.push_back(value);
    return *this;
}

PcxFixture& PcxFixture::run(std::uint8_t count, std::uint8_t value) {
    // Count must not exceed 63: 192 + 64 wraps to 0, which no longer reads as a run header.
    bytes.push_back(static_cast<std::uint8_t>(192 + count));
    bytes.push_back(value);
    return *this;
}

PcxFixture& PcxFixture::raw(std::uint8_t byte) {
    bytes.push_back(byte);
    return *this;
}

std::vector<std::uint8_t> standard_pixels() {
    std::vector<std::uint8_t> pixels(64000);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) pixels[y * 320 + x] = static_cast<std::uint8_t>(x + 3 * y);
    return pixels;
}

std::uint8_t standard_palette_component(int entry, int component) {
    return static_cast<std::uint8_t>((entry * 3 + component * 85) % 256);
}

PcxFixture standard_pcx() {
    PcxFixture f = PcxFixture::with_header();
    const auto pixels = standard_pixels();
    for (std::uint8_t p : pixels) {
        // A bare byte of 192 or more would read as a run header, so 200 becomes 193, 200.
        if (p >= 192)
            f.run(1, p);
        else
            f.literal(p);
    }
    f.palette(standard_palette_component);
    return f;
}

}  // namespace testing_support
