// The PCX reader on small files that each show one way a file can be.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "support/guest_run.h"
#include "support/pcx_fixture.h"
#include "toolkit/picture.h"

using namespace drowsmere;

namespace {

using testing_support::GuestMachine;
using testing_support::PcxFixture;
using testing_support::TempDir;

// What a load leaves behind, copied out of the guest so it can be checked after the run. Look at
// pixels through `block` only: the memory behind picture.pixels has been given back by the time
// load returns.
struct Loaded {
    Picture picture{};
    std::vector<std::uint8_t> block;  // the whole 64 KiB window behind `pixels`
    pc::Palette dac{};
};

// Allocates a picture, marks the rest of its window, decodes the file and copies the result, all
// within one run. The order matters: the marks must be there before the decoder writes, and the
// copy must be taken before the block is freed.
Loaded load(const std::vector<std::uint8_t>& file, bool apply_palette = true) {
    testing_support::GuestWithFile run("pic.pcx", file);
    Loaded out;
    run.guest.run([&] {
        picture_alloc(&out.picture);
        // Mark everything past the 64,001-byte block to see that nothing lands there.
        std::fill(out.picture.pixels + picture_block_bytes, out.picture.pixels + 65536, std::uint8_t{0xAA});
        load_pcx("pic.pcx", &out.picture, apply_palette);
        out.block.assign(out.picture.pixels, out.picture.pixels + 65536);
        picture_free(&out.picture);
    });
    // The program has ended, but its machine lives as long as `run`, so the DAC can still be read
    // here.
    out.dac = run.guest.machine.video().dac().entries();
    return out;
}

// Looks at the 1,535 bytes from 64,001 to the end of the window, which must all still hold the
// mark that load put there.
void expect_nothing_beyond_block(const Loaded& loaded) {
    EXPECT_TRUE(std::all_of(loaded.block.begin() + picture_block_bytes, loaded.block.end(),
                            [](std::uint8_t b) { return b == 0xAA; }));
}

TEST(LoadPcx, StandardFile) {
    const auto loaded = load(testing_support::standard_pcx().bytes);
    const auto expected = testing_support::standard_pixels();
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), loaded.block.begin()));
    // The decoder fills 64,001 bytes, one more than the 320 x 200 image, so it also takes in the
    // byte after the image. As 12 is below 192 it counts as a plain pixel.
    EXPECT_EQ(loaded.block[64000], 12) << "the marker lands in the spare byte";
    // The fixture's header counts up from 0, so a header read from the wrong offset would show at
    // once.
    for (int i = 0; i < 128; ++i) EXPECT_EQ(loaded.picture.header[i], i);
    for (int i = 0; i < 256; ++i) {
        // The file holds eight bits a component and the DAC six, so 255 becomes 63.
        EXPECT_EQ(loaded.picture.palette[i].red, testing_support::standard_palette_component(i, 0) >> 2);
        EXPECT_EQ(loaded.picture.palette[i].green, testing_support::standard_palette_component(i, 1) >> 2);
        EXPECT_EQ(loaded.picture.palette[i].blue, testing_support::standard_palette_component(i, 2) >> 2);
        EXPECT_EQ(loaded.dac[i].red, loaded.picture.palette[i].red);
        EXPECT_EQ(loaded.dac[i].blue, loaded.picture.palette[i].blue);
    }
    expect_nothing_beyond_block(loaded);
}

TEST(LoadPcx, WithoutApplyThePaletteTheDacIsUntouched) {
    // A card that no program has touched gives the DAC contents to compare with.
    pc::VideoCard fresh;
    const auto loaded = load(testing_support::standard_pcx().bytes, false);
    EXPECT_EQ(loaded.dac, fresh.dac().entries());
    // The palette is still read into the picture's record; only the copying to the DAC is left
    // out.
    EXPECT_EQ(loaded.picture.palette[1].red, testing_support::standard_palette_component(1, 0) >> 2);
}

TEST(LoadPcx, RunHeaderOf192StoresNothing) {
    auto file = PcxFixture::with_header();
    file.literal(1).run(0, 99).literal(2).run(63, 3);
    // The items so far give 1 + 0 + 1 + 63 = 65 pixels, so this fills places 65 to 63,999 and
    // leaves 64,000 for the marker.
    for (int i = 0; i < 64000 - 65; ++i) file.literal(4);
    file.raw(12).palette([](int, int) { return 0; });
    const auto loaded = load(file.bytes);
    EXPECT_EQ(loaded.block[0], 1);
    EXPECT_EQ(loaded.block[1], 2) << "the 192 run and its value 99 left no pixel";
    EXPECT_EQ(loaded.block[2], 3);
    EXPECT_EQ(loaded.block[64], 3);
    EXPECT_EQ(loaded.block[65], 4);
    EXPECT_EQ(loaded.block[63999], 4);
    EXPECT_EQ(loaded.block[64000], 12);
}

TEST(LoadPcx, ImageThatEndsEarlyIsCompletedWith255) {
    auto file = PcxFixture::with_header();
    // Values below 192 stand for themselves, so these 1,000 bytes are 1,000 pixels.
    for (int i = 0; i < 1000; ++i) file.literal(static_cast<std::uint8_t>(i % 100));
    const auto loaded = load(file.bytes);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(loaded.block[i], i % 100) << i;
    // A read past the end gives 255, which is itself a run header for 63 pixels, and its value is
    // 255 again. The missing 63,001 bytes are thus 1,000 full runs and one cut to a single byte.
    EXPECT_TRUE(std::all_of(loaded.block.begin() + 1000, loaded.block.begin() + 64001, [](std::uint8_t b) { return b == 255; }));
    // The palette is the file's last 768 bytes, whatever they were: here image data.
    const std::size_t palette_start = file.bytes.size() - 768;
    // The file has 128 + 1,000 bytes, so the palette starts at byte 360. That is pixel 232, of
    // value 32, and gives red 32 >> 2 = 8.
    EXPECT_EQ(loaded.picture.palette[0].red, file.bytes[palette_start] >> 2);
    EXPECT_EQ(loaded.picture.palette[255].blue, file.bytes.back() >> 2);
    expect_nothing_beyond_block(loaded);
}

TEST(LoadPcx, FileShorterThanItsPaletteReadsTheEndOfFileAsPalette) {
    auto file = PcxFixture::with_header();
    for (int i = 0; i < 72; ++i) file.literal(5);  // 200 bytes in all
    const auto loaded = load(file.bytes);
    EXPECT_EQ(loaded.block[71], 5);
    EXPECT_EQ(loaded.block[72], 255);
    // The 255s are kept whole here, not shifted down to 63 as components taken from a file are.
    for (const DacColour& c : loaded.picture.palette) {
        ASSERT_EQ(c.red, 255);
        ASSERT_EQ(c.green, 255);
        ASSERT_EQ(c.blue, 255);
    }
    EXPECT_EQ(loaded.dac[7], (pc::Rgb6{63, 63, 63})) << "the DAC keeps six bits of 255";
}

TEST(LoadPcx, EmptyFile) {
    const auto loaded = load({});
    // With no bytes at all even the header reads as 255.
    for (std::uint8_t b : loaded.picture.header) ASSERT_EQ(b, 255);
    EXPECT_TRUE(std::all_of(loaded.block.begin(), loaded.block.begin() + 64001, [](std::uint8_t b) { return b == 255; }));
    EXPECT_EQ(loaded.picture.palette[128].green, 255);
    expect_nothing_beyond_block(loaded);
}

TEST(LoadPcx, RunsThatPassTheEndOfTheBlockAreCut) {
    struct Case {
        int literals_before;  // pixels stored before the final run
        int run;
    };
    // The block has room for 64,001 bytes. The runs of 63 are cut to 11, 1 and 51 pixels, the run
    // of 2 from 63,999 fits exactly, and the run of 10 ends at 63,010 with the image unfinished.
    for (const Case c : {Case{63990, 63}, Case{64000, 63}, Case{63999, 2}, Case{63950, 63}, Case{63000, 10}}) {
        auto file = PcxFixture::with_header();
        for (int i = 0; i < c.literals_before; ++i) file.literal(1);
        file.run(static_cast<std::uint8_t>(c.run), 7);
        file.literal(9).literal(9);  // only read if the run did not finish the image
        file.palette([](int, int) { return 4; });
        const auto loaded = load(file.bytes);
        const int run_end = std::min(64001, c.literals_before + c.run);
        for (int i = c.literals_before; i < run_end; ++i) {
            ASSERT_EQ(loaded.block[i], 7) << "case " << c.literals_before << " at " << i;
        }
        // Only the case that starts at 63,000 gets here. The first 9 must follow its run directly,
        // which shows that a run that fits is not lengthened or cut.
        if (run_end < 64001) {
            EXPECT_EQ(loaded.block[run_end], 9);
        }
        expect_nothing_beyond_block(loaded);
    }
}

// The format worked out from the bytes alone, one at a time: 255 past the end,
// runs cut at the block's last byte, the palette the last 768 bytes (255 when
// there are fewer).
Loaded decoded_by_hand(const std::vector<std::uint8_t>& file) {
    Loaded out;
    out.block.assign(65536, 0xAA);
    std::size_t at = 0;
    // Stays at 255 once the file is used up, however often it is called, so the loop below ends
    // for any file.
    auto next = [&]() -> std::uint8_t { return at < file.size() ? file[at++] : 0xFF; };
    for (std::uint8_t& byte : out.picture.header) byte = next();
    std::uint32_t count = 0;
    while (count <= 64000) {
        const std::uint8_t b = next();
        // A run header takes a second byte even when its count is 0; skipping that read for 192
        // would turn the value into a pixel.
        const std::uint8_t value = b >= 192 ? next() : b;
        // The count goes on past the block while the store is guarded, so a run that crosses the
        // end is cut and the outer loop stops after it.
        for (int i = 0; i < (b >= 192 ? b - 192 : 1); ++i, ++count)
            if (count <= 64000) out.block[count] = value;
    }
    // A short file gives 255 unshifted, while bytes that are there lose their low two bits.
    auto component = [&](std::size_t i) -> std::uint8_t { return file.size() >= 768 ? file[file.size() - 768 + i] >> 2 : 0xFF; };
    for (std::size_t i = 0; i < 256; ++i)
        out.picture.palette[i] = {component(3 * i), component(3 * i + 1), component(3 * i + 2)};
    return out;
}

// Pictures of every kind of item (literals, runs of 0 to 63, long and short)
// cut short at many places: inside a run, between a run header and its value,
// at and around each 4 KiB of the file, and not at all.
TEST(LoadPcx, FilesCutAnywhereDecodeAsReadAByteAtATime) {
    std::vector<std::uint8_t> whole = PcxFixture::with_header().bytes;
    // The seed is fixed, so each run builds the same file and a failing length can be tried again.
    std::uint32_t seed = 12345;
    // Steps the seed, then gives its upper 16 bits; the low bits of such a generator repeat after
    // short periods.
    auto random = [&] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
    // Mostly literals and short runs, so that the image takes most of the file.
    while (whole.size() < 60'000) {
        // One value in eight makes a run, and one run in sixteen may be long. For r = 640, 640 / 8
        // % 16 is 0, so the length is 640 / 128 % 64 = 5 and the header 197; for r = 24 the length
        // is 3.
        const std::uint32_t r = random();
        if (r % 8 == 0) {
            const std::uint32_t length = r / 8 % 16 == 0 ? r / 128 % 64 : r / 8 % 4;
            whole.push_back(static_cast<std::uint8_t>(192 + length));
            whole.push_back(static_cast<std::uint8_t>(r >> 7));
        } else {
            whole.push_back(static_cast<std::uint8_t>(r / 8 % 192));
        }
    }
    // The short lengths lie around the end of the 128-byte header, and 769 is one byte more than a
    // palette.
    std::vector<std::size_t> lengths = {0, 1, 127, 128, 129, 130, 769, whole.size()};
    for (std::size_t page = 4096; page < whole.size(); page += 4096)
        for (std::size_t near = page - 3; near <= page + 3; ++near) lengths.push_back(near);
    // The stride of 2,357 puts more cuts at places that have nothing to do with the 4 KiB steps.
    for (std::size_t length = 1000; length < whole.size(); length += 2357) lengths.push_back(length);
    for (const std::size_t length : lengths) {
        const std::vector<std::uint8_t> file(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        const Loaded expected = decoded_by_hand(file);
        const Loaded loaded = load(file);
        ASSERT_TRUE(std::equal(expected.picture.header, expected.picture.header + 128, loaded.picture.header)) << length;
        // Compares the whole window, so the marks past the block are checked here too.
        for (std::size_t i = 0; i < 65536; ++i) ASSERT_EQ(loaded.block[i], expected.block[i]) << "file of " << length << " at " << i;
        for (int i = 0; i < 256; ++i) {
            ASSERT_EQ(loaded.picture.palette[i].red, expected.picture.palette[i].red) << length << " colour " << i;
            ASSERT_EQ(loaded.picture.palette[i].green, expected.picture.palette[i].green) << length << " colour " << i;
            ASSERT_EQ(loaded.picture.palette[i].blue, expected.picture.palette[i].blue) << length << " colour " << i;
        }
    }
}

TEST(LoadPcx, AFileThatEndsBetweenARunHeaderAndItsValueRunsWith255) {
    auto file = PcxFixture::with_header();
    for (int i = 0; i < 5000; ++i) file.literal(3);
    // The header 232 asks for 40 pixels but has no value byte, so the value reads as 255. Pixel
    // 5,000 being 255 also shows that the header itself was not stored as a pixel.
    file.raw(192 + 40);
    const auto loaded = load(file.bytes);
    EXPECT_EQ(loaded.block[4999], 3);
    EXPECT_TRUE(std::all_of(loaded.block.begin() + 5000, loaded.block.begin() + 64001, [](std::uint8_t b) { return b == 255; }));
    expect_nothing_beyond_block(loaded);
}

TEST(LoadPcx, MissingFileLeavesTheRecordAlone) {
    TempDir dir;
    pc::MachineConfig config;
    config.current_directory = dir.path();
    GuestMachine guest(config);
    Picture picture{};
    // A mark that must outlive the failed load.
    picture.palette[0] = {1, 2, 3};
    guest.run([&] {
        picture_alloc(&picture);
        load_pcx("nothing.pcx", &picture, true);
        // An empty file would have put 255 here; a missing one leaves the block as it was.
        EXPECT_EQ(picture.pixels[0], 0);
        picture_free(&picture);
    });
    EXPECT_EQ(picture.palette[0].green, 2);
}

TEST(PictureAlloc, ReportsAMissingBlock) {
    pc::MachineConfig config;
    // One byte less than the 64,001 the block needs, so the allocation must fail.
    config.conventional_memory = 64'000;
    GuestMachine guest(config);
    Picture picture{};
    const auto result = guest.run([&] { picture_alloc(&picture); });
    EXPECT_EQ(picture.pixels, nullptr);
    EXPECT_EQ(result.output, "\ncouldn't allocate screen buffer");
}

}  // namespace
