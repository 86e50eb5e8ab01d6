// Writes the inputs bench/picture_inputs.sh gives drowsmere-picture: files
// that lie about their chunks, metadata that inflates to gigabytes, the
// largest pictures taken, and progressive JPEGs of up to 501 scans beside
// their baseline twins. Beside them, inputs.tsv says for each file the
// pixels its header declares and what the converter should do with it.
// Usage: hostile_inputs FOLDER
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/hostile_pictures.h"
#include "support/sample_pictures.h"

namespace fs = std::filesystem;
namespace picture = drowsmere::picture;
namespace ts = testing_support;
using ts::Bytes;

namespace {

constexpr int big = 8192;  // the largest picture the converter takes, a side

class Folder {
public:
    explicit Folder(fs::path path) : path_(std::move(path)), manifest_(path_ / "inputs.tsv") {}

    // `expect`: "refused" or "taken"; `kind` groups the table's lines.
    void write(const std::string& name, const Bytes& bytes, std::uint64_t declared_pixels, const char* kind,
               const char* expect) {
        std::ofstream(path_ / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                              static_cast<std::streamsize>(bytes.size()));
        manifest_ << name << '\t' << declared_pixels << '\t' << kind << '\t' << expect << '\n';
        std::fprintf(stderr, "%s (%zu bytes)\n", name.c_str(), bytes.size());
    }

private:
    fs::path path_;
    std::ofstream manifest_;
};

Bytes with_prefix(std::string_view prefix, const Bytes& data) {
    Bytes out(prefix.begin(), prefix.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

void png_inputs(Folder& folder) {
    for (const char* type : {"tEXt", "zTXt", "iTXt", "sPLT", "pCAL", "sCAL", "iCCP", "eXIf", "IDAT", "prVt"})
        for (const std::uint32_t claimed : {0x7fffffffu, 0x10000000u})
            folder.write(std::string("png_lie_") + type + (claimed == 0x7fffffffu ? "_2GiB" : "_256MiB") + ".png",
                         ts::png_claiming_chunk(type, claimed), 64, "lie", "refused");

    // One colour, so that choosing the palette costs nothing beside decoding.
    const picture::RgbImage small = ts::flat_picture(64, 64, 90, 140, 200);
    folder.write("png_plain.png", ts::png_of(small), 64 * 64, "metadata", "taken");  // the twin of those below
    const Bytes gigabyte = ts::deflated_zeros(1u << 30);
    const struct {
        const char* name;
        const char* type;
        std::string_view prefix;
    } bombs[] = {
        {"png_ztxt_inflates_1GiB.png", "zTXt", std::string_view("Comment\0\0", 9)},
        {"png_itxt_inflates_1GiB.png", "iTXt", std::string_view("Comment\0\1\0\0\0", 12)},
        {"png_iccp_inflates_1GiB.png", "iCCP", std::string_view("profile\0\0", 9)},
    };
    for (const auto& bomb : bombs)
        folder.write(bomb.name, ts::png_of(small, ts::png_chunk(bomb.type, with_prefix(bomb.prefix, gigabyte))),
                     64 * 64, "metadata", "taken");
    folder.write("png_text_48MiB.png", ts::png_of(small, ts::png_chunk("tEXt", Bytes(48u << 20, 'x'))), 64 * 64,
                 "metadata", "taken");
    Bytes exif = ts::exif_block(6);
    exif.resize(exif.size() + (16u << 20), 0);
    folder.write("png_exif_16MiB.png", ts::png_of(small, ts::png_chunk("eXIf", exif)), 64 * 64, "metadata", "taken");

    // The largest picture taken, all black: its pixel data inflates 800 times.
    const picture::RgbImage black(big, big);
    const Bytes largest = ts::png_of(black);
    const std::uint64_t pixels = static_cast<std::uint64_t>(big) * big;
    folder.write("png_8192_black.png", largest, pixels, "largest", "taken");
    // The same header with the pixel data of one row: it ends early.
    const picture::RgbImage one_row(big, 1);
    Bytes short_data = ts::png_of(one_row);
    const Bytes header_of_largest(largest.begin(), largest.begin() + 33);
    std::copy(header_of_largest.begin(), header_of_largest.end(), short_data.begin());
    folder.write("png_8192_one_row_of_data.png", short_data, pixels, "largest", "refused");
}

void jpeg_inputs(Folder& folder) {
    const std::uint64_t pixels = static_cast<std::uint64_t>(big) * big;
    const std::vector<std::uint8_t> grey = ts::noisy_grey(big, big);
    folder.write("jpeg_grey_baseline.jpg", ts::baseline_grey_jpeg(big, big, grey), pixels, "grey", "taken");
    for (const int scans : {6, 48, 49, 499, 501})
        folder.write("jpeg_grey_" + std::to_string(scans) + "_scans.jpg",
                     ts::progressive_grey_jpeg(big, big, grey, scans), pixels, "grey", scans <= 48 ? "taken" : "refused");

    const picture::RgbImage photo = ts::gradient_picture(big, big);
    for (const auto chroma : {ts::Chroma::halved, ts::Chroma::full}) {
        const std::string sampling = chroma == ts::Chroma::halved ? "420" : "444";
        folder.write("jpeg_colour" + sampling + "_baseline.jpg", ts::colour_jpeg(photo, ts::JpegScans::baseline, chroma),
                     pixels, "colour", "taken");
        folder.write("jpeg_colour" + sampling + "_progressive.jpg",
                     ts::colour_jpeg(photo, ts::JpegScans::progressive, chroma), pixels, "colour", "taken");
    }

    const Bytes whole = ts::baseline_grey_jpeg(big, big, grey);
    folder.write("jpeg_8192_first_64KiB.jpg", Bytes(whole.begin(), whole.begin() + (64 << 10)), pixels, "lie",
                 "refused");
    folder.write("jpeg_three_bytes.jpg", Bytes{0xFF, 0xD8, 0xFF}, 0, "lie", "refused");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: hostile_inputs FOLDER\n");
        return 2;
    }
    const fs::path folder_path(argv[1]);
    fs::create_directories(folder_path);
    Folder folder(folder_path);
    png_inputs(folder);
    jpeg_inputs(folder);
    return 0;
}
