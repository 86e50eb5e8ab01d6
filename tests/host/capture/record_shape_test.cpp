// The shape of every recording as players see it: the size and the aspect
// ffprobe reads, with and without --record-size, and a seek into the last
// second that finds a picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/command_run.h"
#include "support/gif_decoded.h"
#include "support/guest_run.h"
#include "support/picture_files.h"

namespace {

using testing_support::run_command;
using testing_support::TempDir;

// The show's last 1.5 s: its last graphics and the credits with the cursor.
const std::vector<std::string> show_end = {"--dir", DROWSMERE_ASSETS_DIR, "--start-at", "16.5", "--stop-at", "18"};
constexpr double show_end_seconds = 1.5;

struct ShapeCase {
    const char* file;
    const char* size;  // --record-size, or "" for none
    // ffprobe's width, height, sample and display aspect. A GIF or PNG says
    // nothing of its pixels' shape (N/A), so every viewer takes them square:
    // they are drawn onto a 4:3 canvas. The videos keep the monitor's 640x400
    // and say each pixel is 5:6 ((640 / 4) / (400 / 3)); of a size asked for,
    // their pixels are square.
    int width, height;
    const char* aspects;
};

const ShapeCase shape_cases[] = {
    {"show.gif", "", 640, 480, "N/A,N/A"},
    {"show.png", "", 640, 480, "N/A,N/A"},
    {"show.mp4", "", 640, 400, "5:6,4:3"},
    {"show.webm", "", 640, 400, "5:6,4:3"},
    {"show.mkv", "", 640, 400, "5:6,4:3"},
    {"show.gif", "1440x1080", 1440, 1080, "N/A,N/A"},
    {"show.png", "1440x1080", 1440, 1080, "N/A,N/A"},
    {"show.mp4", "1440x1080", 1440, 1080, "1:1,4:3"},
    {"show.webm", "1440x1080", 1440, 1080, "1:1,4:3"},
    {"show.mkv", "1440x1080", 1440, 1080, "1:1,4:3"},
    // Wider than 4:3: the picture keeps its shape between black bars.
    {"show.mp4", "1920x1080", 1920, 1080, "1:1,16:9"},
    // An odd size where the colour is not halved.
    {"show.mkv", "641x481", 641, 481, "1:1,641:481"},
};

TEST(RecordShape, EachFormatHasItsSizeAndAspectAndASeekIntoTheLastSecondFindsAPicture) {
    const auto ffprobe = testing_support::installed_program("ffprobe");
    const auto ffmpeg = testing_support::installed_program("ffmpeg");
    if (!ffprobe || !ffmpeg) GTEST_SKIP() << "needs ffprobe and ffmpeg";
    for (const ShapeCase& c : shape_cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.size);
        TempDir dir;
        std::vector<std::string> arguments = show_end;
        arguments.insert(arguments.end(), {"--record", c.file});
        if (*c.size) arguments.insert(arguments.end(), {"--record-size", c.size});
        const auto run = run_command("drowsmere", dir.path(), arguments);
        ASSERT_EQ(run.status, 0) << run.err;

        const auto probed = run_command(ffprobe->string(), dir.path(),
                                        {"-v", "error", "-select_streams", "v", "-show_entries",
                                         "stream=width,height,sample_aspect_ratio,display_aspect_ratio", "-of",
                                         "csv=p=0", c.file});
        const std::string size = std::to_string(c.width) + "," + std::to_string(c.height);
        EXPECT_EQ(probed.out, size + "," + c.aspects + "\n") << probed.err;

        // Into the last second, up to a sixth of a second before the end.
        for (const double back : {0.9, 0.3, 0.15}) {
            SCOPED_TRACE(back);
            const std::string at = std::to_string(show_end_seconds - back);
            const auto seek = run_command(ffmpeg->string(), dir.path(),
                                          {"-v", "error", "-y", "-ss", at, "-i", c.file, "-frames:v", "1", "seek.png"});
            ASSERT_EQ(seek.status, 0) << seek.err;
            const auto picture = testing_support::read_png(dir.path() / "seek.png");
            ASSERT_TRUE(picture.has_value()) << "no picture found at " << at << " s";
            EXPECT_EQ(picture->width, c.width);
            EXPECT_EQ(picture->height, c.height);
        }
    }
}

TEST(RecordShape, OnAWideScreenTheGifHasBlackBarsBesideTheFourByThreePicture) {
    TempDir dir;
    std::vector<std::string> arguments = show_end;
    arguments.insert(arguments.end(), {"--record", "wide.gif", "--record-size", "1000x500"});
    ASSERT_EQ(run_command("drowsmere", dir.path(), arguments).status, 0);
    const auto gif = gif_testing::decode_gif(dir.path() / "wide.gif");
    ASSERT_EQ(gif.width, 1000);
    ASSERT_EQ(gif.height, 500);
    ASSERT_FALSE(gif.frames.empty());
    // 4:3 on 500 lines is 667 across (666.7, the nearest), from column 166.
    const host::Rgb8 black{0, 0, 0};
    bool lit_inside = false;
    for (const auto& frame : gif.frames) {
        for (int y = 0; y < 500; y += 7) {
            for (int x : {0, 100, 165, 833, 999})
                ASSERT_EQ(frame.shown[static_cast<std::size_t>(y * 1000 + x)], black) << x << "," << y;
            for (int x = 166; x < 833; x += 5) lit_inside = lit_inside || frame.shown[static_cast<std::size_t>(y * 1000 + x)] != black;
        }
    }
    EXPECT_TRUE(lit_inside) << "the picture is inside the bars";
}

TEST(RecordShape, ARecordSizeItCannotMakeIsRefusedInOneLineNamingTheLimit) {
    const struct {
        std::vector<std::string> arguments;
        const char* says;
    } cases[] = {
        {{"--record", "a.gif", "--record-size", "640"}, "--record-size needs a width and height such as 1440x1080, not '640'"},
        {{"--record", "a.gif", "--record-size", "640x-4"}, "not '640x-4'"},
        {{"--record", "a.gif", "--record-size", "x480"}, "not 'x480'"},
        {{"--record", "a.gif", "--record-size", "319x480"}, "smaller than 320x240"},
        {{"--record", "a.png", "--record-size", "640x239"}, "smaller than 320x240"},
        {{"--record", "a.mkv", "--record-size", "3841x2160"}, "larger than 3840x2160"},
        {{"--record", "a.webm", "--record-size", "99999999999x480"}, "not '99999999999x480'"},
        {{"--record", "a.mp4", "--record-size", "641x480"}, "must be even both ways for .mp4"},
        {{"--record", "a.webm", "--record-size", "640x481"}, "must be even both ways for .webm"},
        {{"--record-size", "640x480"}, "--record-size is for --record FILE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        TempDir dir;
        std::vector<std::string> arguments = {"--dir", DROWSMERE_ASSETS_DIR};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const auto run = run_command("drowsmere", dir.path(), arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "nothing is made";
    }
}

}  // namespace
