// Every kind of eye.dat a user could leave in the folder, each with one
// defined result: through the picture stage (what lands in the buffer and the
// DAC) and through the drowsmere command (status, output, a complete record).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>

#include "show/picture_stage.h"
#include "support/command_run.h"
#include "support/guest_run.h"
#include "support/pcx_fixture.h"

using namespace drowsmere;
using namespace show;

namespace {

using testing_support::PcxFixture;
using testing_support::TempDir;
namespace fs = std::filesystem;

std::vector<std::uint8_t> asset_picture() {
    return testing_support::read_file(fs::path(DROWSMERE_ASSETS_DIR) / "eye.dat");
}

// Filler that does not pass for a PCX header: it counts 0, 5, 10 and so on, wrapping at 256, so
// its first byte is 0 where a PCX file has 10.
std::vector<std::uint8_t> header_bytes(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 5);
    return bytes;
}

// The fixture is taken by value, so the pixels go into a copy, which is returned for further runs
// or a palette to be added.
PcxFixture literals(PcxFixture file, int count, const std::function<std::uint8_t(int)>& value) {
    for (int i = 0; i < count; ++i) file.literal(value(i));
    return file;
}

// The asset's image and palette with 100 MB of nothing between them: the
// reader stops after the image and takes the palette from the end.
void write_huge_picture(const fs::path& path) {
    const auto bytes = asset_picture();
    // The palette is the last 768 bytes, 256 entries of three components; what comes before it is
    // header and image.
    const std::size_t image_bytes = bytes.size() - 768;
    {
        // The inner block closes the stream, which puts its buffered bytes in the file before the
        // resize below sets the length.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(image_bytes));
    }
    // Leaves room for the palette, so that appending it brings the file to exactly 100,000,000
    // bytes. The second stream needs app: opened for plain output it would empty the file first.
    fs::resize_file(path, 100'000'000 - 768);  // sparse
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out.write(reinterpret_cast<const char*>(bytes.data() + image_bytes), 768);
}

// What one run of the picture stage left behind. The exit status is empty when the loader returned
// to its caller.
struct Stage {
    std::optional<int> exit_status;
    std::string output;
    std::uint8_t mode_after = 0;
    std::vector<std::uint8_t> pixels;
    pc::Palette dac{};
};

Stage run_picture_stage(const fs::path& dir, testing_support::Ending expected = testing_support::returns) {
    pc::MachineConfig config;
    config.current_directory = dir;
    testing_support::GuestMachine guest(config);
    Stage stage;
    // Filled with a value other than the 255 expected of pixels without data, so a pixel the
    // loader never wrote shows up as a difference.
    stage.pixels.assign(64000, 0x11);
    const auto result = guest.run([&] {
        // Graphics mode is set first, so that finding mode 03h after a missing picture proves the
        // program went back to text.
        set_video_mode(0x13);
        load_picture_into("eye.dat", stage.pixels.data());
    }, expected);
    stage.exit_status = result.exit_status;
    stage.output = result.output;
    stage.mode_after = result.mode_after;
    stage.dac = guest.machine.video().dac().entries();
    return stage;
}

// How a case must come out. A picture that "opens" is shown with these
// pixels and palette and the show runs to its credits; one that does not is
// "not found" to the program.
struct Expected {
    bool opens = true;
    std::vector<std::uint8_t> leading_pixels;  // the rest of the 64,000 are 255
    bool palette_from_file_end = false;        // else every component 255, 63 in the DAC
    bool same_as_asset = false;                // pixels and palette exactly the asset's
};

// Without arguments this expects a picture with no data at all: 64,000 pixels of 255 and every DAC
// component 63.
Expected shown(std::vector<std::uint8_t> leading = {}, bool palette_from_file_end = false) {
    return {true, std::move(leading), palette_from_file_end, false};
}
Expected shown_as_asset() { return {true, {}, false, true}; }
Expected not_found() { return {false, {}, false, false}; }

struct Case {
    const char* name;
    std::function<void(const fs::path& file)> make;
    Expected expected;
};

void write_bytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> repeated(std::size_t n, const std::function<std::uint8_t(std::size_t)>& value) {
    std::vector<std::uint8_t> out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = value(i);
    return out;
}

// The sizes matter. With the 128-byte header, 372 literals make 500 bytes, too few to hold a
// 768-byte palette, so white is expected. The pipe and the link to /dev/zero are there because a
// plain open or read could wait or go on forever.
const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"empty file", [](const fs::path& f) { write_bytes(f, {}); }, shown()},
        {"one byte", [](const fs::path& f) { write_bytes(f, {10}); }, shown()},
        {"127 bytes", [](const fs::path& f) { write_bytes(f, header_bytes(127)); }, shown()},
        {"128 bytes", [](const fs::path& f) { write_bytes(f, header_bytes(128)); }, shown()},
        {"a PCX header and nothing else", [](const fs::path& f) { write_bytes(f, PcxFixture::with_header().bytes); },
         shown()},
        {"shorter than its palette",
         [](const fs::path& f) { write_bytes(f, literals(PcxFixture::with_header(), 372, [](int) { return 7; }).bytes); },
         shown(std::vector<std::uint8_t>(372, 7))},
        {"image data that ends early",
         [](const fs::path& f) {
             // No palette follows these 5,000 pixels, yet the file is longer than 768 bytes, so
             // its last 768 pixel bytes are what must arrive as the palette.
             write_bytes(f, literals(PcxFixture::with_header(), 5000, [](int i) { return i % 100; }).bytes);
         },
         shown(repeated(5000, [](std::size_t i) { return i % 100; }), true)},
        {"a run that passes the end of the block",
         [](const fs::path& f) {
             auto file = literals(PcxFixture::with_header(), 63'990, [](int) { return 1; });
             // Only 10 pixels of the block are left after 63,990, so 10 of the run's 63 must land
             // and the other 53 must be dropped.
             file.run(63, 7).palette([](int i, int c) { return (i + c * 40) % 256; });
             write_bytes(f, file.bytes);
         },
         shown(repeated(64000, [](std::size_t i) { return i < 63'990 ? 1 : 7; }), true)},
        {"a 100 MB file", write_huge_picture, shown_as_asset()},
        {"a folder", [](const fs::path& f) { fs::create_directory(f); }, not_found()},
        {"a named pipe", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }, not_found()},
        {"a link to a device", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }, not_found()},
        {"a link to nothing", [](const fs::path& f) { fs::create_symlink("gone.dat", f); }, not_found()},
    };
    return all;
}

// The asset's stage is needed only for a case marked same_as_asset and may be null otherwise.
// Cases that do not open, and the 100 MB one, return before the file is read back, so a pipe or
// device is never read here.
void expect_stage(const Stage& stage, const Expected& expected, const fs::path& file, const Stage* asset) {
    if (!expected.opens) {
        EXPECT_EQ(stage.exit_status, 1);
        EXPECT_EQ(stage.output, "eye.dat not found\n");
        EXPECT_EQ(stage.mode_after, 0x03);
        return;
    }
    EXPECT_FALSE(stage.exit_status.has_value()) << "the stage returns and the show goes on";
    EXPECT_EQ(stage.output, "");
    if (expected.same_as_asset) {
        ASSERT_NE(asset, nullptr);
        EXPECT_EQ(stage.pixels, asset->pixels);
        EXPECT_EQ(stage.dac, asset->dac);
        return;
    }
    std::vector<std::uint8_t> pixels(64000, 255);
    std::copy(expected.leading_pixels.begin(), expected.leading_pixels.end(), pixels.begin());
    EXPECT_EQ(stage.pixels, pixels);
    const auto bytes = testing_support::read_file(file);
    for (int i = 0; i < 256; ++i) {
        for (int c = 0; c < 3; ++c) {
            // The DAC holds 6 bits a component, so the file's 8-bit value loses its low two: 255
            // becomes 63. In the file that ends early, the last byte is 4999 % 100 = 99, so entry
            // 255 has blue 24.
            const std::uint8_t component = expected.palette_from_file_end ? bytes[bytes.size() - 768 + i * 3 + c] >> 2 : 63;
            const pc::Rgb6& entry = stage.dac[i];
            ASSERT_EQ(c == 0 ? entry.red : c == 1 ? entry.green : entry.blue, component) << "entry " << i << "." << c;
        }
    }
}

TEST(BadPicture, EachKindOfFileHasItsResultInThePictureStage) {
    TempDir asset_dir;
    asset_dir.write("eye.dat", asset_picture());
    // The good picture goes through the same stage first, as the reference for the 100 MB file.
    const Stage asset = run_picture_stage(asset_dir.path());
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.make(dir.path() / "eye.dat");
        const auto ending = c.expected.opens ? testing_support::returns : testing_support::exits_with(1);
        expect_stage(run_picture_stage(dir.path(), ending), c.expected, dir.path() / "eye.dat", &asset);
    }
}

TEST(BadPicture, EachKindOfFileHasItsResultThroughTheCommand) {
    TempDir asset_dir;
    asset_dir.write("eye.dat", asset_picture());
    const auto asset = testing_support::run_command("drowsmere", asset_dir.path(), {"--frames", "frames"});
    // The command ends with 1 even for the good picture, so below the status cannot tell a shown
    // picture from a missing one; the printed text does.
    ASSERT_EQ(asset.status, 1);
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.make(dir.path() / "eye.dat");
        const auto o = testing_support::run_command("drowsmere", dir.path(), {"--frames", "frames"});
        ASSERT_FALSE(o.timed_out) << "hung";
        EXPECT_EQ(o.signal, 0);
        EXPECT_EQ(o.status, 1);
        // A file that does not open is not found, and the machine says where it looked.
        const std::string hint = "drowsmere: eye.dat was not in " + dir.path().string() + "; --dir FOLDER names the folder that holds it\n";
        EXPECT_TRUE(o.err.empty() || o.err == hint) << o.err;
        // A complete record: the run ended as the program chose.
        const auto rows = testing_support::read_csv(dir.path() / "frames" / "frames.csv");
        ASSERT_FALSE(rows.empty());
        // One row is the header alone, a run that recorded no picture. With more, column 3 of the
        // last row is the video mode.
        if (rows.size() > 1) {
            EXPECT_EQ(rows.back()[3], "03h") << "the run ends in text mode";
        }
        if (!c.expected.opens) {
            EXPECT_EQ(o.out, "eye.dat not found\n");
            continue;
        }
        // Searching backwards from position 0 can only match at the very start, so this asks that
        // the output begin with the banner.
        EXPECT_EQ(o.out.rfind("Drowsmere v0.1\n", 0), 0u) << o.out;
        EXPECT_GE(rows.size(), 2u);
        if (c.expected.same_as_asset) {
            // The whole record must equal the asset's, row for row, so the file's size may not
            // change what is shown or when.
            EXPECT_EQ(rows, testing_support::read_csv(asset_dir.path() / "frames" / "frames.csv"));
        }
    }
}

TEST(BadPicture, AFileThatCannotBeReadIsNotFound) {
    // Root reads a file whatever its mode bits say, so the test has meaning only where that
    // override can be dropped.
    if (!testing_support::permissions_can_be_enforced())
        GTEST_SKIP() << "file permissions do not stop reads on this machine (root without a way to drop its override)";
    TempDir dir;
    const fs::path file = dir.write("eye.dat", asset_picture());
    fs::permissions(file, fs::perms::none);
    testing_support::CommandOptions options;
    // Has the command run without that override, so that the permissions removed above really stop
    // its read.
    options.without_permission_override = true;
    // The frames folder must be writable by the process without the override.
    fs::permissions(dir.path(), fs::perms::all);
    const auto o = testing_support::run_command("drowsmere", dir.path(), {"--frames", "frames"}, options);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "eye.dat not found\n");
    EXPECT_EQ(o.err, "drowsmere: eye.dat was not in " + dir.path().string() +
                         "; --dir FOLDER names the folder that holds it\n");
    // The frames record is made even though the program ended before it had a picture to show.
    EXPECT_TRUE(fs::exists(dir.path() / "frames" / "frames.csv"));
}

}  // namespace
