#pragma once
// Small PCX files built byte by byte for the reader's tests.
#include <cstdint>
#include <vector>

namespace testing_support {

struct PcxFixture {
    std::vector<std::uint8_t> bytes;

    // A 128-byte header whose bytes count up, so a test can tell them apart.
    static PcxFixture with_header();
    PcxFixture& literal(std::uint8_t value);                  // value < 192
    PcxFixture& run(std::uint8_t count, std::uint8_t value);  // header 192 + count
    PcxFixture& raw(std::uint8_t byte);
    // The marker and 256 colours whose 8-bit components are given by `component(i, c)`.
    template <typename F>
    PcxFixture& palette(F component) {
        bytes.push_back(12);
        for (int i = 0; i < 256; ++i)
            for (int c = 0; c < 3; ++c) bytes.push_back(static_cast<std::uint8_t>(component(i, c)));
        return *this;
    }
};

// A standard 320x200 picture: pixel (x, y) = (x + 3y) mod 256, each row encoded
// with runs for values of 192 and above and literals below, and a palette with
// component c of entry i = (i * 3 + c * 85) mod 256.
std::vector<std::uint8_t> standard_pixels();
std::uint8_t standard_palette_component(int entry, int component);
PcxFixture standard_pcx();

}  // namespace testing_support
