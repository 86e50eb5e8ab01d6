// The page's answer to a file that is not a picture the show can play.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

#include "support/pcx_fixture.h"
#include "web/picture_check.h"

namespace {

// PCX words are stored low byte first: 639, or 0x027F, becomes 0x7F and then 0x02.
void set_word(std::vector<std::uint8_t>& bytes, std::size_t at, int value) {
    bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// The fixture's standard pixels and palette under the header a paint program
// writes for them: ZSoft, version 5, run-length encoded, 8 bits, one plane,
// 0-319 by 0-199, 320 bytes a line.
std::vector<std::uint8_t> good_picture() {
    std::vector<std::uint8_t> bytes = testing_support::standard_pcx().bytes;
    // Only the 128 bytes of header are cleared. The pixels and the palette after them stay, and
    // the first column and row, at 4 and 6, are left at zero.
    std::fill(bytes.begin(), bytes.begin() + 128, std::uint8_t{0});
    bytes[0] = 0x0A;
    bytes[1] = 5;
    bytes[2] = 1;
    bytes[3] = 8;
    // The header holds the last column and row, not the size, so the width is 319 - 0 + 1 = 320.
    set_word(bytes, 8, 319);
    set_word(bytes, 10, 199);
    bytes[65] = 1;
    set_word(bytes, 66, 320);
    return bytes;
}

TEST(PictureCheck, TheShowsOwnPicturesAndAStandardPcxPass) {
    for (const char* name : {"eye.dat", "sprites.pcx"}) {
        std::ifstream file(std::string(DROWSMERE_ASSETS_DIR) + "/" + name, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
        // A file that cannot be opened reads as no bytes, so this stops with its name before the
        // check could blame its contents.
        ASSERT_FALSE(bytes.empty()) << name;
        EXPECT_EQ(web::picture_problem(bytes), "") << name;
    }
    EXPECT_EQ(web::picture_problem(good_picture()), "");
}

using Bytes = std::vector<std::uint8_t>;

// The good picture with one thing changed.
Bytes good_picture_with(const std::function<void(Bytes&)>& change) {
    // Each call builds its own picture, so a change made for one case does not reach another.
    Bytes bytes = good_picture();
    change(bytes);
    return bytes;
}

TEST(PictureCheck, OtherFilesAreRefusedWithTheirReason) {
    struct Case {
        const char* what;
        Bytes bytes;
        const char* answer;
    };
    // Most cases spoil one field of a good picture, so the answer shows which check refused it.
    // The short one has 896 bytes, one less than a header, the marker byte and 768 bytes of
    // palette need. With the first column at 400 the width is 319 - 400 + 1 = -80, which is
    // reported as it comes out. The marker stands 769 bytes from the end, just before the palette.
    // Growing the file moves the palette away from the end, yet the answer must still be about the
    // size.
    const Case cases[] = {
        {"empty", {}, "not a PCX picture"},
        {"a PNG", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, "not a PCX picture"},
        {"shorter than a header and a palette", good_picture_with([](Bytes& b) { b.resize(128 + 768); }),
         "not a PCX picture"},
        {"wrong maker byte", good_picture_with([](Bytes& b) { b[0] = 0x0B; }), "not a PCX picture"},
        {"4 bits per pixel", good_picture_with([](Bytes& b) { b[3] = 4; }), "not a 256-colour PCX picture"},
        {"three planes (24-bit)", good_picture_with([](Bytes& b) { b[65] = 3; }), "not a 256-colour PCX picture"},
        {"not run-length encoded", good_picture_with([](Bytes& b) { b[2] = 0; }), "not a 256-colour PCX picture"},
        {"640 wide", good_picture_with([](Bytes& b) { set_word(b, 8, 639); }), "a 640x200 picture, not 320x200"},
        {"first column after the last", good_picture_with([](Bytes& b) { set_word(b, 4, 400); }),
         "a -80x200 picture, not 320x200"},
        {"no palette marker", good_picture_with([](Bytes& b) { b[b.size() - 769] = 0; }),
         "a PCX picture without its 256-colour palette"},
        {"larger than any 320x200 PCX", good_picture_with([](Bytes& b) { b.resize(web::largest_picture_bytes + 1); }),
         "too large for a 320x200 PCX picture"},
    };
    for (const Case& c : cases) EXPECT_EQ(web::picture_problem(c.bytes), c.answer) << c.what;
}

}  // namespace
