// The PNGs a frame export writes: the same bytes libpng makes of the same
// picture, and the same files whichever number of threads deflates them.
#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <filesystem>
#include <set>

#include "host/capture/frame_export.h"
#include "host/base/png_file.h"
#include "show/show.h"
#include "support/fresh_guest.h"
#include "support/guest_run.h"

namespace {

namespace fs = std::filesystem;
using host::IndexedImage;

// libpng hands over the file in pieces, in file order, through this callback. The io pointer is
// the vector given to png_set_write_fn, so appending each piece builds the whole PNG in memory.
void append_to_vector(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

// libpng's own PNG of `image`: unfiltered, at level 3.
std::vector<std::uint8_t> libpng_bytes(const IndexedImage& image) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    // libpng reports an error by jumping back here with a nonzero value. The vectors are built
    // before this point, so the jump skips no constructor or destructor and the early return still
    // frees them.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng failed";
        return {};
    }
    png_set_write_fn(png, &out, append_to_vector, nullptr);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    // The level changes the deflated bytes, not only their number, so a byte comparison holds only
    // while both encoders deflate at the same one.
    png_set_compression_level(png, 3);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = {image.palette[i].red, image.palette[i].green, image.palette[i].blue};
    png_set_PLTE(png, info, palette, 256);
    // At 8 bits an index is one byte, so each row can point straight into the image instead of
    // being copied. The image must outlive the write; the cast only satisfies libpng's non-const
    // row type.
    for (int y = 0; y < image.height; ++y)
        rows[static_cast<std::size_t>(y)] =
            const_cast<png_bytep>(image.pixels.data() + static_cast<std::size_t>(y * image.width));
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

enum class Pattern { bands, noise };

// Gives the same picture for the same arguments on every call, so a mismatch can be reproduced.
IndexedImage picture(int width, int height, Pattern pattern) {
    IndexedImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width * height));
    std::uint32_t seed = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t& pixel = image.pixels[static_cast<std::size_t>(y * width + x)];
            if (pattern == Pattern::bands) {
                // Long runs that deflate well: x 15, y 12 gives 2 + 2 = 4, as does the rest of
                // that 7x5 block.
                pixel = static_cast<std::uint8_t>((x / 7 + y / 5) % 200);
            } else {
                // One sequence runs through the picture row by row, wrapping in 32 bits and cut to
                // 31. Changing the seed, the formula or the loop order changes how the noise
                // deflates, which the exact-chunk case depends on.
                seed = (seed * 1103515245u + 12345u) & 0x7fffffffu;
                pixel = static_cast<std::uint8_t>(seed >> 16);
            }
        }
    // The three channels differ in their course, so swapped channels show. The last wraps at 256:
    // entry 100 is 100, 155, 44.
    for (int i = 0; i < 256; ++i)
        image.palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                                      static_cast<std::uint8_t>(i * 3)};
    return image;
}

struct PictureCase {
    const char* what;
    int width, height;
    Pattern pattern;
};

// What is deflated is height * (width + 1) bytes, one filter byte leading each row: 2 for the
// single pixel, 1,230 for 40x30, 16,583 for 160x103.
const PictureCase picture_cases[] = {
    {"a mode 13h frame", 320, 200, Pattern::bands},
    {"a text-mode frame", 720, 400, Pattern::bands},
    {"a single pixel: the smallest deflate window", 1, 1, Pattern::bands},
    {"small enough for a smaller window", 40, 30, Pattern::noise},
    {"just over the size that keeps the whole window", 160, 103, Pattern::noise},
    // 7 rows of 2,339 bytes of noise deflate to exactly two chunks' worth.
    {"picture data filling its last chunk exactly", 2338, 7, Pattern::noise},
    {"noise over many chunks", 320, 200, Pattern::noise},
};

TEST(FramePng, EveryPictureIsTheBytesLibpngWrites) {
    // One deflater for all of them, as a worker keeps it from picture to picture.
    host::Deflater deflater;
    for (const PictureCase& c : picture_cases) {
        SCOPED_TRACE(c.what);
        const IndexedImage image = picture(c.width, c.height, c.pattern);
        // The sizes go down and up again through the list, so state left in the deflater by one
        // picture would show in the next one's bytes.
        const std::vector<std::uint8_t> ours = host::indexed_png(image, deflater);
        const std::vector<std::uint8_t> theirs = libpng_bytes(image);
        ASSERT_FALSE(theirs.empty());
        EXPECT_EQ(ours.size(), theirs.size());
        EXPECT_TRUE(ours == theirs);
    }
}

// The show exported into `folder` by `workers` threads: every file by name.
std::map<std::string, std::vector<std::uint8_t>> export_show(const fs::path& folder, int workers) {
    pc::MachineConfig config;
    config.current_directory = DROWSMERE_ASSETS_DIR;
    // Two exports run in one process, so the guest's state is reset before each or the second
    // would start from what the first left.
    testing_support::fresh_guest_state();
    testing_support::GuestMachine guest(config);
    host::FrameExport frames(folder, workers);
    guest.machine.attach(frames);
    guest.run([] { show::main(); }, testing_support::exits_with(1));
    // Must come before the folder is read, as the files are compared as they stand once the export
    // has ended.
    frames.finish(1);
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = testing_support::read_file(entry.path());
    return files;
}

TEST(FramePng, ThreadsDeflatingTheShowLeaveTheSameFilesAsOne) {
    const testing_support::TempDir dir;
    const auto one = export_show(dir.path() / "one", 1);
    const auto several = export_show(dir.path() / "several", host::FrameExport::standard_workers);
    // Keeps two empty or cut-short exports from passing as equal.
    ASSERT_GT(one.size(), 400u) << "the show's pictures and the index";
    ASSERT_TRUE(one.contains("frames.csv"));
    // With equal counts, finding each name of the first export in the second proves that the
    // second has no extra files.
    ASSERT_EQ(one.size(), several.size());
    for (const auto& [name, bytes] : one) {
        SCOPED_TRACE(name);
        const auto other = several.find(name);
        ASSERT_NE(other, several.end());
        EXPECT_TRUE(bytes == other->second);
    }
}

}  // namespace
