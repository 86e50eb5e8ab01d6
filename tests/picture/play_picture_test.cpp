// ./play --picture: the show plays the converted picture, and nothing of the
// conversion is left behind, neither in the temporary folder nor here.
#include <gtest/gtest.h>

#include <png.h>

#include <filesystem>

#include "picture/convert_picture.h"
#include "picture/input_file.h"
#include "support/command_run.h"
#include "support/guest_run.h"
#include "support/sample_pictures.h"

namespace picture = drowsmere::picture;

namespace {

namespace fs = std::filesystem;
using testing_support::CommandOutcome;
using testing_support::TempDir;

// ./play, told to play the programs of this build and to make its
// temporary folder under `temporary`.
CommandOutcome play(const fs::path& dir, const fs::path& temporary, const std::vector<std::string>& arguments) {
    testing_support::CommandOptions options;
    options.environment = {std::string("DROWSMERE_BUILD=") + DROWSMERE_BINARY_DIR, "TMPDIR=" + temporary.string()};
    const fs::path script = fs::path(DROWSMERE_ASSETS_DIR).parent_path() / "play";
    return testing_support::run_command(script.string(), dir, arguments, options);
}

std::vector<std::uint8_t> frame_rgb(const fs::path& png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, png.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) rgb.clear();
    return rgb;
}

std::vector<std::uint8_t> shown_rgb(const picture::ShowPicture& p) {
    std::vector<std::uint8_t> rgb;
    for (std::uint8_t index : p.pixels) {
        const picture::Rgb6& c = p.palette[index];
        for (std::uint8_t v : {c.red, c.green, c.blue}) rgb.push_back(drowsmere::tools::expand_dac_component(v));
    }
    return rgb;
}

TEST(PlayPicture, PlaysTheConvertedPictureAndLeavesNoFile) {
    TempDir dir, temporary;
    const fs::path photo = testing_support::test_photo("chelsea.png");
    const CommandOutcome outcome = play(dir.path(), temporary.path(), {"--picture", photo.string(), "--frames", "frames", "--tone", "sepia"});
    ASSERT_EQ(outcome.status, 1) << outcome.err;  // the show's own status after the credits
    EXPECT_EQ(outcome.err, "");

    picture::ConvertOptions sepia;  // the converter's option, passed on by ./play
    sepia.tone = picture::Tone::sepia;
    const picture::ShowPicture converted = picture::convert_picture(picture::read_input_file(photo), sepia);
    const std::vector<std::uint8_t> expected = shown_rgb(converted);
    bool shown = false;
    for (const auto& row : testing_support::read_csv(dir.path() / "frames" / "frames.csv")) {
        if (row.size() < 4 || row[3] != "13h") continue;
        if (frame_rgb(dir.path() / "frames" / row[0]) == expected) {
            shown = true;
            break;
        }
    }
    EXPECT_TRUE(shown) << "no frame shows the converted picture";
    EXPECT_TRUE(fs::is_empty(temporary.path())) << "the conversion's folder is gone";
    std::vector<std::string> here;
    for (const auto& entry : fs::directory_iterator(dir.path())) here.push_back(entry.path().filename().string());
    EXPECT_EQ(here, std::vector<std::string>{"frames"});
}

bool some_frame_shows(const fs::path& frames, const std::vector<std::uint8_t>& rgb) {
    for (const auto& row : testing_support::read_csv(frames / "frames.csv"))
        if (row.size() >= 4 && row[3] == "13h" && frame_rgb(frames / row[0]) == rgb) return true;
    return false;
}

TEST(PlayPicture, TheFocusGoesToTheConverter) {
    // A tall photo whose top and bottom differ: the show plays the top.
    TempDir dir, temporary, photos;
    picture::RgbImage tall = testing_support::flat_picture(320, 480, 128, 128, 128);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 320; ++x) tall.at(x, y)[0] = 250;
    const std::vector<std::uint8_t> file = testing_support::png_bytes(tall);
    photos.write("tall.png", file);
    const CommandOutcome outcome = play(dir.path(), temporary.path(),
                                        {"--picture", (photos.path() / "tall.png").string(), "--focus", "top", "--frames", "frames"});
    ASSERT_EQ(outcome.status, 1) << outcome.err;
    picture::ConvertOptions top;  // as the converter takes it without --tone
    top.focus = picture::Focus::top;
    top.choose_tone = true;
    picture::ConvertOptions centre = top;
    centre.focus = picture::Focus::centre;
    EXPECT_TRUE(some_frame_shows(dir.path() / "frames", shown_rgb(picture::convert_picture(file, top))));
    EXPECT_FALSE(some_frame_shows(dir.path() / "frames", shown_rgb(picture::convert_picture(file, centre))));
}

TEST(PlayPicture, ARefusedPictureStopsBeforeTheShow) {
    TempDir dir, temporary;
    dir.write("notes.png", {'n', 'o', 't', 'e', 's'});
    const CommandOutcome outcome = play(dir.path(), temporary.path(), {"--picture", "notes.png", "--frames", "frames"});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find("notes.png: not a PNG or JPEG picture"), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.out, "") << "the show did not start";
    EXPECT_FALSE(fs::exists(dir.path() / "frames"));
    EXPECT_TRUE(fs::is_empty(temporary.path()));
}

}  // namespace
