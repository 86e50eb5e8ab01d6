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

struct Loaded {
    Picture picture{};
    std::vector<std::uint8_t> block;  // the whole 64 KiB window behind `pixels`
    pc::Palette dac{};
};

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
    out.dac = run.guest.machine.video().dac().entries();
    return out;
}

void expect_nothing_beyond_block(const Loaded& loaded) {
    EXPECT_TRUE(std::all_of(loaded.block.begin() + picture_block_bytes, loaded.block.end(),
                            [](std::uint8_t b) { return b == 0xAA; }));
}

TEST(LoadPcx, StandardFile) {
    const auto loaded = load(testing_support::standard_pcx().bytes);
    const auto expected = testing_support::standard_pixels();
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), loaded.block.begin()));
    EXPECT_EQ(loaded.block[64000], 12) << "the marker lands in the spare byte";
    for (int i = 0; i < 128; ++i) EXPECT_EQ(loaded.picture.header[i], i);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(loaded.picture.palette[i].red, testing_support::standard_palette_component(i, 0) >> 2);
        EXPECT_EQ(loaded.picture.palette[i].green, testing_support::standard_palette_component(i, 1) >> 2);
        EXPECT_EQ(loaded.picture.palette[i].blue, testing_support::standard_palette_component(i, 2) >> 2);
        EXPECT_EQ(loaded.dac[i].red, loaded.picture.palette[i].red);
        EXPECT_EQ(loaded.dac[i].blue, loaded.picture.palette[i].blue);
    }
    expect_nothing_beyond_block(loaded);
}

TEST(LoadPcx, WithoutApplyThePaletteTheDacIsUntouched) {
    pc::VideoCard fresh;
    const auto loaded = load(testing_support::standard_pcx().bytes, false);
    EXPECT_EQ(loaded.dac, fresh.dac().entries());
    EXPECT_EQ(loaded.picture.palette[1].red, testing_support::standard_palette_component(1, 0) >> 2);
}

TEST(LoadPcx, RunHeaderOf192StoresNothing) {
    auto file = PcxFixture::with_header();
    file.literal(1).run(0, 99).literal(2).run(63, 3);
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
    for (int i = 0; i < 1000; ++i) file.literal(static_cast<std::uint8_t>(i % 100));
    const auto loaded = load(file.bytes);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(loaded.block[i], i % 100) << i;
    EXPECT_TRUE(std::all_of(loaded.block.begin() + 1000, loaded.block.begin() + 64001, [](std::uint8_t b) { return b == 255; }));
    // The palette is the file's last 768 bytes, whatever they were: here image data.
    const std::size_t palette_start = file.bytes.size() - 768;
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
    for (const DacColour& c : loaded.picture.palette) {
        ASSERT_EQ(c.red, 255);
        ASSERT_EQ(c.green, 255);
        ASSERT_EQ(c.blue, 255);
    }
    EXPECT_EQ(loaded.dac[7], (pc::Rgb6{63, 63, 63})) << "the DAC keeps six bits of 255";
}

TEST(LoadPcx, EmptyFile) {
    const auto loaded = load({});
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
        if (run_end < 64001) {
            EXPECT_EQ(loaded.block[run_end], 9);
        }
        expect_nothing_beyond_block(loaded);
    }
}

TEST(LoadPcx, MissingFileLeavesTheRecordAlone) {
    TempDir dir;
    pc::MachineConfig config;
    config.current_directory = dir.path();
    GuestMachine guest(config);
    Picture picture{};
    picture.palette[0] = {1, 2, 3};
    guest.run([&] {
        picture_alloc(&picture);
        load_pcx("nothing.pcx", &picture, true);
        EXPECT_EQ(picture.pixels[0], 0);
        picture_free(&picture);
    });
    EXPECT_EQ(picture.palette[0].green, 2);
}

TEST(PictureAlloc, ReportsAMissingBlock) {
    pc::MachineConfig config;
    config.conventional_memory = 64'000;
    GuestMachine guest(config);
    Picture picture{};
    const auto result = guest.run([&] { picture_alloc(&picture); });
    EXPECT_EQ(picture.pixels, nullptr);
    EXPECT_EQ(result.output, "\ncouldn't allocate screen buffer");
}

}  // namespace
