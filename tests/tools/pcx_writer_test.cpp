/*
 * Checks the PCX encoder from single coded rows up to whole files, and then the pictures the
 * program ships with. Hand-worked byte sequences pin the row coding, while generated images go
 * through encode_pcx and back through an independent decoder that refuses anything malformed. The
 * header and palette are compared byte by byte at fixed offsets, the palette counted back from the
 * end of the file. The same decoder then reads the asset files, whose colours and layout are held
 * to the limits that other code depends on.
 */
#include "tools/pcx/pcx_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using drowsmere::tools::encode_pcx;
using drowsmere::tools::encode_pcx_row;
using drowsmere::tools::expand_dac_component;
using drowsmere::tools::IndexedImage;
using drowsmere::tools::Palette;
using drowsmere::tools::Rgb6;
using drowsmere::tools::write_pcx;
using Bytes = std::vector<std::uint8_t>;

constexpr int kWidth = 320;
constexpr int kHeight = 200;

// A strict reader of the format, written from the layout rather than from the
// writer: every row must come out at exactly 320 pixels with no run reaching
// past its end, a zero-length run is refused, and the file must end right
// after the marker and the 768 palette bytes.
struct DecodedPcx {
    Bytes header;
    // One palette index per pixel, row after row, so (x, y) is at y * 320 + x.
    Bytes pixels;
    // Bytes of run-length data between the header and the palette marker, which lets a test judge
    // how the rows were split and not just what they decode to.
    std::size_t coded_size = 0;
    // Components as stored in the file, in 8 bits; dac_luminance shifts them back to 6.
    std::array<std::array<std::uint8_t, 3>, 256> palette{};
};

// Returns nothing on the first broken rule and puts the reason in error; on success error is left
// as it was.
std::optional<DecodedPcx> decode_pcx(const Bytes& file, std::string& error) {
    if (file.size() < 128) {
        error = "shorter than a header";
        return std::nullopt;
    }
    DecodedPcx out;
    out.header.assign(file.begin(), file.begin() + 128);
    std::size_t pos = 128;
    for (int y = 0; y < kHeight; ++y) {
        int x = 0;
        while (x < kWidth) {
            // Checked before each read, so a truncated file ends in an error rather than a read
            // past its end.
            if (pos >= file.size()) {
                error = "data ends inside row " + std::to_string(y);
                return std::nullopt;
            }
            const std::uint8_t b = file[pos++];
            int count = 1;
            std::uint8_t value = b;
            // A byte with both top bits set is a run header whose low six bits are the count: 197
            // means five copies of the next byte. A pixel value of 192 or more therefore cannot
            // stand as a literal and needs a run of at least one.
            if (b >= 192) {
                count = b - 192;
                if (count == 0) {
                    error = "empty run in row " + std::to_string(y);
                    return std::nullopt;
                }
                if (pos >= file.size()) {
                    error = "run header without a value";
                    return std::nullopt;
                }
                value = file[pos++];
            }
            // Since x starts from 0 on every row, refusing a run that crosses the edge is what
            // makes each row exactly 320 pixels.
            if (x + count > kWidth) {
                error = "run crosses the end of row " + std::to_string(y);
                return std::nullopt;
            }
            out.pixels.insert(out.pixels.end(), static_cast<std::size_t>(count), value);
            x += count;
        }
    }
    // Has to be taken while pos still points at the marker, before it is stepped over.
    out.coded_size = pos - 128;
    if (pos >= file.size() || file[pos] != 12) {
        error = "no palette marker after the image";
        return std::nullopt;
    }
    ++pos;
    // The exact size is required, so trailing bytes are an error and the palette loop below can
    // read without checking pos.
    if (file.size() - pos != 768) {
        error = "palette block is " + std::to_string(file.size() - pos) + " bytes";
        return std::nullopt;
    }
    for (auto& entry : out.palette) {
        for (auto& component : entry) {
            component = file[pos++];
        }
    }
    return out;
}

// A decoding error is recorded as a test failure, but the caller goes on with an empty result.
// Tests that index the pixels therefore assert their count first.
DecodedPcx decode_or_fail(const Bytes& file) {
    std::string error;
    auto decoded = decode_pcx(file, error);
    EXPECT_TRUE(decoded.has_value()) << error;
    return decoded.value_or(DecodedPcx{});
}

// The parentheses matter: braces would choose the initializer-list constructor rather than count
// and value.
Bytes repeat(int count, std::uint8_t value) { return Bytes(static_cast<std::size_t>(count), value); }

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// The three components follow different patterns, so swapped channels or shifted entries are
// noticed. Entry 70 is red 70 % 64 = 6, green 63 - 6 = 57 and blue 70 / 4 = 17.
Palette ramp_palette() {
    Palette palette;
    for (int i = 0; i < 256; ++i) {
        palette[static_cast<std::size_t>(i)] = Rgb6{static_cast<std::uint8_t>(i % 64),
                                                    static_cast<std::uint8_t>(63 - i % 64),
                                                    static_cast<std::uint8_t>((i / 4) % 64)};
    }
    return palette;
}

// Fixed-seed generator so the mixed picture is the same on every run.
struct Lcg {
    std::uint32_t state;
    std::uint32_t next() {
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after very few steps, so the lowest eight are
        // dropped before callers take remainders or masks.
        return state >> 8;
    }
};

// Rows of noise, rows of runs of every length and rows of a single value,
// covering all 256 pixel values.
IndexedImage mixed_image() {
    IndexedImage image;
    Lcg rng{12345};
    for (int y = 0; y < kHeight; ++y) {
        int x = 0;
        while (x < kWidth) {
            const auto value = static_cast<std::uint8_t>(rng.next() & 0xFF);
            int length = 1;
            // The row number picks the kind of row. Lengths up to 140 go beyond the 63 pixels one
            // run can hold, so the encoder has to split them: 140 becomes 63 + 63 + 14.
            switch (y % 4) {
                case 0: length = 1; break;
                case 1: length = 1 + static_cast<int>(rng.next() % 8); break;
                case 2: length = 1 + static_cast<int>(rng.next() % 140); break;
                default: length = kWidth; break;
            }
            // The length is cut at the right edge, and x advances here rather than in the outer
            // loop, which ends because every length is at least 1.
            for (int i = 0; i < length && x < kWidth; ++i, ++x) {
                image.at(x, y) = value;
            }
        }
    }
    return image;
}

struct RowCase {
    const char* name;
    Bytes row;
    Bytes coded;
};

// GoogleTest finds this by its name when it prints a parameter, so a failure shows the case name
// instead of both byte lists.
void PrintTo(const RowCase& row_case, std::ostream* os) { *os << row_case.name; }

class EncodeRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(EncodeRow, ProducesTheShortestCoding) {
    EXPECT_EQ(encode_pcx_row(GetParam().row), GetParam().coded);
}

// A run is written as 192 plus its length, then the value, with 63 as the longest. A hundred fives
// split into 63 and 37, giving 255, 5, 229, 5; a row of 320 zeros is five runs of 63 and one of 5,
// whose header is 197. The lambda turns each name into part of a test name, so names must be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncodeRow,
    ::testing::Values(
        RowCase{"empty", {}, {}},
        RowCase{"low_bytes_are_literals", {0, 1, 2, 100, 191}, {0, 1, 2, 100, 191}},
        RowCase{"byte_192_alone_is_a_run_of_one", {192}, {193, 192}},
        RowCase{"byte_255_alone_is_a_run_of_one", {255}, {193, 255}},
        RowCase{"high_byte_between_literals", {5, 200, 6}, {5, 193, 200, 6}},
        RowCase{"alternating_high_bytes", {200, 201, 200}, {193, 200, 193, 201, 193, 200}},
        RowCase{"repeated_low_byte", {7, 7, 7, 7}, {196, 7}},
        RowCase{"repeated_high_byte", {10, 250, 250, 250, 11}, {10, 195, 250, 11}},
        RowCase{"longest_run", repeat(63, 9), {255, 9}},
        RowCase{"longest_run_then_a_literal", repeat(64, 9), {255, 9, 9}},
        RowCase{"longest_run_then_a_high_single", repeat(64, 200), {255, 200, 193, 200}},
        RowCase{"hundred_splits_63_and_37", repeat(100, 5), {255, 5, 229, 5}},
        RowCase{"full_row_of_one_value", repeat(kWidth, 0),
                {255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 197, 0}},
        RowCase{"runs_of_two_values_back_to_back", concat({repeat(70, 3), repeat(2, 230)}),
                {255, 3, 199, 3, 194, 230}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(EncodeRow, NeverWritesAnEmptyRunOrAHighLiteral) {
    // Every value, alone and in runs of 1..130: the coded row must read back
    // under the strict rules and give the row again.
    for (int value = 0; value < 256; ++value) {
        // The lengths sit around the points where runs split: 63 fills one run and 126 two, while
        // 64, 127 and 130 leave 1, 1 and 4 pixels over.
        for (int length : {1, 2, 62, 63, 64, 126, 127, 130}) {
            const Bytes row = repeat(length, static_cast<std::uint8_t>(value));
            const Bytes coded = encode_pcx_row(row);
            Bytes decoded;
            for (std::size_t i = 0; i < coded.size(); ++i) {
                const std::uint8_t b = coded[i];
                if (b >= 192) {
                    ASSERT_GT(b, 192) << "value " << value << " length " << length;
                    // Makes sure the run has its value byte before ++i reads it below.
                    ASSERT_LT(i + 1, coded.size());
                    decoded.insert(decoded.end(), static_cast<std::size_t>(b - 192), coded[++i]);
                } else {
                    decoded.push_back(b);
                }
            }
            EXPECT_EQ(decoded, row) << "value " << value << " length " << length;
        }
    }
}

TEST(ExpandDacComponent, RepeatsTheTopBitsAndSurvivesTheReadersShift) {
    // The 6-bit value is shifted up by two and its top two bits fill the gap: 16 gives 64 + 1 = 65
    // and 63 gives 252 + 3 = 255. The last pair is beyond the 6-bit range and must come out at the
    // maximum rather than wrap.
    const std::array<std::pair<int, int>, 6> cases{{{0, 0}, {1, 4}, {16, 65}, {32, 130}, {63, 255}, {70, 255}}};
    for (const auto& [six, eight] : cases) {
        EXPECT_EQ(expand_dac_component(static_cast<std::uint8_t>(six)), eight) << six;
    }
    // A reader that drops the low two bits must get every DAC value back unchanged.
    for (int c = 0; c < 64; ++c) {
        EXPECT_EQ(expand_dac_component(static_cast<std::uint8_t>(c)) >> 2, c);
    }
}

TEST(EncodePcx, HeaderDescribesA320By200IndexedPicture) {
    const IndexedImage image;
    const Bytes file = encode_pcx(image.pixels(), Palette{});
    ASSERT_GE(file.size(), 128u);
    // Header words are stored low byte first, whatever the byte order of the host.
    auto word = [&](std::size_t at) { return file[at] | (file[at + 1] << 8); };
    EXPECT_EQ(file[0], 10);
    EXPECT_EQ(file[1], 5);
    EXPECT_EQ(file[2], 1);
    EXPECT_EQ(file[3], 8);
    EXPECT_EQ(word(4), 0);
    EXPECT_EQ(word(6), 0);
    // This word and the next are the last column and row, counted from 0, so they are one less
    // than the width and height.
    EXPECT_EQ(word(8), 319);
    EXPECT_EQ(word(10), 199);
    EXPECT_EQ(word(12), 320);
    EXPECT_EQ(word(14), 200);
    for (std::size_t i = 16; i <= 64; ++i) {
        EXPECT_EQ(file[i], 0) << "EGA palette / reserved byte " << i;
    }
    EXPECT_EQ(file[65], 1);
    EXPECT_EQ(word(66), 320);
    EXPECT_EQ(word(68), 1);
    for (std::size_t i = 70; i < 128; ++i) {
        EXPECT_EQ(file[i], 0) << "padding byte " << i;
    }
}

TEST(EncodePcx, EndsWithTheMarkerAndTheExpandedPalette) {
    const IndexedImage image = mixed_image();
    const Palette palette = ramp_palette();
    const Bytes file = encode_pcx(image.pixels(), palette);

    // The size of the image data is worked out by coding each row on its own, so the size check
    // below also fails if encode_pcx codes across rows.
    std::size_t coded = 0;
    for (int y = 0; y < kHeight; ++y) {
        coded += encode_pcx_row(image.pixels().subspan(static_cast<std::size_t>(y) * kWidth, kWidth)).size();
    }
    ASSERT_EQ(file.size(), 128 + coded + 1 + 768);
    EXPECT_EQ(file[file.size() - 769], 12);
    for (std::size_t i = 0; i < 256; ++i) {
        const std::array<int, 3> six{static_cast<int>(i % 64), static_cast<int>(63 - i % 64),
                                     static_cast<int>((i / 4) % 64)};
        for (std::size_t c = 0; c < 3; ++c) {
            // For entry 70 the components 6, 57 and 17 become 24, 228 + 3 = 231 and 68 + 1 = 69.
            const int expected = (six[c] << 2) | (six[c] >> 4);
            EXPECT_EQ(file[file.size() - 768 + i * 3 + c], expected) << "entry " << i << " component " << c;
        }
    }
}

TEST(EncodePcx, DecodesBackToTheSamePicture) {
    const IndexedImage image = mixed_image();
    const Bytes file = encode_pcx(image.pixels(), ramp_palette());
    const DecodedPcx decoded = decode_or_fail(file);
    // std::equal walks only the decoded range, so a short result would pass without this check.
    ASSERT_EQ(decoded.pixels.size(), image.pixels().size());
    EXPECT_TRUE(std::equal(decoded.pixels.begin(), decoded.pixels.end(), image.pixels().begin()));
}

TEST(EncodePcx, RunsStopAtEveryRowEnd) {
    // One value everywhere would make 1016 runs if rows could merge; coded row
    // by row it is five runs of 63 and one of 5 per row.
    IndexedImage image;
    std::ranges::fill(image.pixels(), std::uint8_t{7});
    const DecodedPcx flat = decode_or_fail(encode_pcx(image.pixels(), Palette{}));
    // Six runs of two bytes each make 12 bytes per row, 2,400 for the picture.
    EXPECT_EQ(flat.coded_size, std::size_t{kHeight} * 12);

    // Equal high values on both sides of every row boundary.
    IndexedImage seams;
    // The last ten pixels of a row and the first ten of the next form 20 equal bytes in memory. An
    // encoder that ignored row ends would join them into one run, which the decoder refuses.
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < 10; ++x) {
            seams.at(x, y) = 240;
            seams.at(kWidth - 1 - x, y) = 240;
        }
    }
    const DecodedPcx decoded = decode_or_fail(encode_pcx(seams.pixels(), Palette{}));
    EXPECT_TRUE(std::equal(decoded.pixels.begin(), decoded.pixels.end(), seams.pixels().begin()));
}

// A file that cannot be opened gives an empty result, which decode_pcx then rejects as shorter
// than a header.
Bytes read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(WritePcx, WritesTheEncodedBytesAndReportsFailure) {
    const IndexedImage image = mixed_image();
    const Palette palette = ramp_palette();
    const auto path = std::filesystem::temp_directory_path() / "drowsmere_pcx_writer_test.pcx";
    ASSERT_TRUE(write_pcx(path, image.pixels(), palette));
    EXPECT_EQ(read_file(path), encode_pcx(image.pixels(), palette));
    std::filesystem::remove(path);

    // The parent directory is missing, so the file cannot be created and write_pcx has to return
    // false.
    const auto unreachable = std::filesystem::temp_directory_path() / "drowsmere_no_such_dir" / "x.pcx";
    EXPECT_FALSE(write_pcx(unreachable, image.pixels(), palette));
}

// The checked-in pictures, read with the same strict reader, against what the
// show and the sprite toolkit rely on.
const std::filesystem::path kAssets{DROWSMERE_ASSETS_DIR};

// The weights add up to 1,000, so white comes to 63,000; staying in whole numbers keeps the
// comparisons between entries exact.
int dac_luminance(const std::array<std::uint8_t, 3>& rgb8) {
    // Weighted on the 6-bit values the reader hands to the DAC.
    return 299 * (rgb8[0] >> 2) + 587 * (rgb8[1] >> 2) + 114 * (rgb8[2] >> 2);
}

TEST(EyePicture, SuitsTheShowsBrighteningAndFading) {
    const DecodedPcx eye = decode_or_fail(read_file(kAssets / "eye.dat"));
    ASSERT_EQ(eye.pixels.size(), std::size_t{kWidth} * kHeight);

    for (std::size_t i = 1; i < 256; ++i) {
        EXPECT_GE(dac_luminance(eye.palette[i]), dac_luminance(eye.palette[i - 1])) << "entry " << i;
    }
    // Neighbouring entries may be equally bright under the loop above, but ten steps up the
    // palette must always be a visible gain. Without this a flat stretch of palette would pass.
    for (std::size_t i = 56; i <= 221; ++i) {
        EXPECT_GT(dac_luminance(eye.palette[i]), dac_luminance(eye.palette[i - 10])) << "entry " << i;
    }

    // Both start at the opposite extreme so that the first pixel replaces them. Only the top 140
    // rows are measured, and the limit below works out to a brightest index of at most 221.
    int darkest = 255;
    int brightest = 0;
    for (int y = 0; y < 140; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int index = eye.pixels[static_cast<std::size_t>(y) * kWidth + x];
            darkest = std::min(darkest, index);
            brightest = std::max(brightest, index);
        }
    }
    // Thirty-two brightening steps must stay below 254 and 255, which the
    // show turns black and white while the brightened picture is still seen.
    EXPECT_LE(brightest + 32, 253);
    // Unlike the brightness range, the reserved entries are checked over all 200 rows. ASSERT
    // stops at the first offending pixel instead of reporting thousands.
    for (std::uint8_t index : eye.pixels) {
        ASSERT_FALSE(index >= 32 && index <= 45) << "uses an entry the gray ramp replaces";
        ASSERT_LT(index, 254) << "uses an entry replaced by black or white";
    }
    // A real picture, not a flat field.
    EXPECT_GT(brightest - darkest, 120);
}

TEST(SpriteSheet, FramesSitInsideAGridOfSeventeenPixelCells) {
    const DecodedPcx sheet = decode_or_fail(read_file(kAssets / "sprites.pcx"));
    ASSERT_EQ(sheet.pixels.size(), std::size_t{kWidth} * kHeight);
    EXPECT_EQ(sheet.palette[0], (std::array<std::uint8_t, 3>{0, 0, 0}));
    auto pixel = [&](int x, int y) { return sheet.pixels[static_cast<std::size_t>(y) * kWidth + x]; };

    // The corner pixel defines the grid colour for the whole sheet. It must not be 0, since the
    // count below treats 0 as transparent.
    const std::uint8_t grid = pixel(0, 0);
    EXPECT_NE(grid, 0);
    EXPECT_GT(dac_luminance(sheet.palette[grid]), 0) << "grid lines must be visible on black";

    int frames_drawn = 0;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 8; ++column) {
            // A cell is one grid line plus 16 pixels of artwork: column 3 has its line at x = 51
            // and its frame at 52 to 67, and the next line follows at 68.
            const int left = column * 17;
            const int top = row * 17;
            for (int i = 0; i < 17; ++i) {
                EXPECT_EQ(pixel(left + i, top), grid) << "grid above cell " << column << "," << row;
                EXPECT_EQ(pixel(left, top + i), grid) << "grid left of cell " << column << "," << row;
            }
            int opaque = 0;
            int transparent = 0;
            for (int y = 1; y <= 16; ++y) {
                for (int x = 1; x <= 16; ++x) {
                    (pixel(left + x, top + y) == 0 ? transparent : opaque) += 1;
                }
            }
            EXPECT_GT(transparent, 0) << "cell " << column << "," << row << " has no transparent border";
            // A cell counts as drawn only with more than 20 of its 256 pixels opaque, so a few
            // stray dots do not make a frame. At least 16 of the 24 cells must qualify.
            if (opaque > 20) {
                ++frames_drawn;
            }
        }
    }
    EXPECT_GE(frames_drawn, 16);
}

}  // namespace
