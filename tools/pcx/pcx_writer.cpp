#include "tools/pcx/pcx_writer.h"

#include <algorithm>
#include <fstream>

namespace drowsmere::tools {
namespace {

void put_word(std::vector<std::uint8_t>& out, std::size_t offset, std::uint16_t value) {
    out[offset] = static_cast<std::uint8_t>(value & 0xFF);
    out[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::vector<std::uint8_t> make_header() {
    std::vector<std::uint8_t> header(kPcxHeaderSize, 0);
    header[0] = 10;  // manufacturer
    header[1] = 5;   // version 3.0 and later: 256-colour palette at the end
    header[2] = 1;   // run-length coded
    header[3] = 8;   // bits per pixel in a plane
    put_word(header, 4, 0);                                     // Xmin
    put_word(header, 6, 0);                                     // Ymin
    put_word(header, 8, static_cast<std::uint16_t>(kPcxWidth - 1));   // Xmax
    put_word(header, 10, static_cast<std::uint16_t>(kPcxHeight - 1)); // Ymax
    put_word(header, 12, static_cast<std::uint16_t>(kPcxWidth));      // horizontal dpi
    put_word(header, 14, static_cast<std::uint16_t>(kPcxHeight));     // vertical dpi
    // Bytes 16..63 are the 16-colour EGA palette, unused at 8 bits; 64 is reserved.
    header[65] = 1;                                             // colour planes
    put_word(header, 66, static_cast<std::uint16_t>(kPcxWidth));      // bytes per plane line
    put_word(header, 68, 1);                                    // palette is colour
    return header;
}

void append_row(std::span<const std::uint8_t> row, std::vector<std::uint8_t>& out) {
    std::size_t i = 0;
    while (i < row.size()) {
        const std::uint8_t value = row[i];
        std::size_t run = 1;
        while (i + run < row.size() && row[i + run] == value && run < kPcxLongestRun) {
            ++run;
        }
        // A lone byte below the flag can stand for itself; anything else has to
        // be a run, or the reader would take the pixel for a run header.
        if (run == 1 && value < kPcxRunFlag) {
            out.push_back(value);
        } else {
            out.push_back(static_cast<std::uint8_t>(kPcxRunFlag + run));
            out.push_back(value);
        }
        i += run;
    }
}

}  // namespace

std::uint8_t expand_dac_component(std::uint8_t six_bit) {
    const auto c = std::min<std::uint8_t>(six_bit, 63);
    return static_cast<std::uint8_t>((c << 2) | (c >> 4));
}

std::vector<std::uint8_t> encode_pcx_row(std::span<const std::uint8_t> row) {
    std::vector<std::uint8_t> out;
    out.reserve(row.size() + row.size() / 4);
    append_row(row, out);
    return out;
}

std::vector<std::uint8_t> encode_pcx(std::span<const std::uint8_t, kPcxPixelCount> pixels,
                                     const Palette& palette) {
    std::vector<std::uint8_t> out = make_header();
    out.reserve(kPcxHeaderSize + pixels.size() + 1 + kPcxPaletteSize);
    for (int y = 0; y < kPcxHeight; ++y) {
        append_row(pixels.subspan(static_cast<std::size_t>(y) * kPcxWidth, kPcxWidth), out);
    }
    out.push_back(kPcxPaletteMarker);
    for (const Rgb6& entry : palette) {
        out.push_back(expand_dac_component(entry.red));
        out.push_back(expand_dac_component(entry.green));
        out.push_back(expand_dac_component(entry.blue));
    }
    return out;
}

bool write_pcx(const std::filesystem::path& path,
               std::span<const std::uint8_t, kPcxPixelCount> pixels, const Palette& palette) {
    const std::vector<std::uint8_t> bytes = encode_pcx(pixels, palette);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        return false;
    }
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    file.flush();
    return static_cast<bool>(file);
}

}  // namespace drowsmere::tools
