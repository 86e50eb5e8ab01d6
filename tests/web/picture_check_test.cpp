// The page's answer to a file that is not a picture the show can play.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "support/pcx_fixture.h"
#include "web/picture_check.h"

namespace {

void set_word(std::vector<std::uint8_t>& bytes, std::size_t at, int value) {
    bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// The fixture's standard pixels and palette under the header a paint program
// writes for them: ZSoft, version 5, run-length encoded, 8 bits, one plane,
// 0-319 by 0-199, 320 bytes a line.
std::vector<std::uint8_t> good_picture() {
    std::vector<std::uint8_t> bytes = testing_support::standard_pcx().bytes;
    std::fill(bytes.begin(), bytes.begin() + 128, std::uint8_t{0});
    bytes[0] = 0x0A;
    bytes[1] = 5;
    bytes[2] = 1;
    bytes[3] = 8;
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
        ASSERT_FALSE(bytes.empty()) << name;
        EXPECT_EQ(web::picture_problem(bytes), "") << name;
    }
    EXPECT_EQ(web::picture_problem(good_picture()), "");
}

TEST(PictureCheck, OtherFilesAreRefusedWithTheirReason) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* answer;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, "not a PCX picture"});
    cases.push_back({"a PNG", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, "not a PCX picture"});
    auto short_file = good_picture();
    short_file.resize(128 + 768);
    cases.push_back({"shorter than a header and a palette", short_file, "not a PCX picture"});
    auto not_pcx = good_picture();
    not_pcx[0] = 0x0B;
    cases.push_back({"wrong maker byte", not_pcx, "not a PCX picture"});
    auto four_bits = good_picture();
    four_bits[3] = 4;
    cases.push_back({"4 bits per pixel", four_bits, "not a 256-colour PCX picture"});
    auto three_planes = good_picture();
    three_planes[65] = 3;
    cases.push_back({"three planes (24-bit)", three_planes, "not a 256-colour PCX picture"});
    auto unencoded = good_picture();
    unencoded[2] = 0;
    cases.push_back({"not run-length encoded", unencoded, "not a 256-colour PCX picture"});
    auto wide = good_picture();
    set_word(wide, 8, 639);
    cases.push_back({"640 wide", wide, "a 640x200 picture, not 320x200"});
    auto backwards = good_picture();
    set_word(backwards, 4, 400);
    cases.push_back({"first column after the last", backwards, "a -80x200 picture, not 320x200"});
    auto no_palette = good_picture();
    no_palette[no_palette.size() - 769] = 0;
    cases.push_back({"no palette marker", no_palette, "a PCX picture without its 256-colour palette"});
    auto huge = good_picture();
    huge.resize(web::largest_picture_bytes + 1);
    cases.push_back({"larger than any 320x200 PCX", huge, "too large for a 320x200 PCX picture"});
    for (const Case& c : cases) EXPECT_EQ(web::picture_problem(c.bytes), c.answer) << c.what;
}

}  // namespace
