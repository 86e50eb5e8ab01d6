// --record as a user runs it, against the frame export of the same run.
#include <gtest/gtest.h>

#include <csignal>
#include <cmath>
#include <iterator>
#include <thread>

#include "support/canvas_picture.h"
#include "support/command_run.h"
#include "support/gif_decoded.h"
#include "support/guest_run.h"
#include "support/picture_files.h"
#include "support/vga_timing.h"
#include "support/whole_outputs.h"

namespace {

using testing_support::TempDir;

// The show with our own picture, run in `dir`.
int run_show(const std::filesystem::path& dir, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"--dir", DROWSMERE_ASSETS_DIR});
    return testing_support::run_command("drowsmere", dir, arguments).status;
}

struct ExportedFrame {
    std::string file;
    double time_ms;
    std::string mode;
};

// The frame export's index: file,retrace,time_ms,mode after a header.
std::vector<ExportedFrame> read_index(const std::filesystem::path& csv) {
    std::vector<ExportedFrame> frames;
    const auto rows = testing_support::read_csv(csv);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        if (rows[i].size() != 4) {
            ADD_FAILURE() << "row " << i << " of " << csv << " has " << rows[i].size() << " cells";
            continue;
        }
        frames.push_back({rows[i][0], std::stod(rows[i][2]), rows[i][3]});
    }
    return frames;
}

// An exported frame as it goes on the GIF's 640x480 canvas.
video_testing::CanvasPicture read_png_on_gif_canvas(const std::filesystem::path& path) {
    const auto picture = testing_support::read_png(path);
    if (!picture) {
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    std::vector<std::uint8_t> rgb;
    for (const testing_support::Rgb p : picture->pixels) rgb.insert(rgb.end(), {p.red, p.green, p.blue});
    return video_testing::on_canvas(rgb, picture->width, picture->height, host::square_pixel_screen(640, 480));
}

std::vector<std::uint8_t> packed(const std::vector<host::Rgb8>& colours) {
    std::vector<std::uint8_t> rgb;
    for (const host::Rgb8 c : colours) rgb.insert(rgb.end(), {c.red, c.green, c.blue});
    return rgb;
}

TEST(RecordCommand, TheGifHoldsTheExportedFramesAtTheirTimes) {
    TempDir dir;
    ASSERT_EQ(run_show(dir.path(), {"--frames", "frames", "--record", "show.gif"}), 1);
    const auto exported = read_index(dir.path() / "frames" / "frames.csv");
    ASSERT_FALSE(exported.empty());
    const auto gif = gif_testing::decode_gif(dir.path() / "show.gif");
    ASSERT_EQ(gif.width, 640);
    ASSERT_EQ(gif.height, 480);

    // Each exported frame starts at its time, rounded to centiseconds from the
    // first; one that shows the same colours as the one before is no new
    // frame; one that would last under 2 cs gives way to the next.
    struct Expected {
        long start;
        video_testing::CanvasPicture picture;
    };
    const double origin = exported.front().time_ms;
    std::vector<Expected> expected;
    for (const ExportedFrame& f : exported) {
        auto picture = read_png_on_gif_canvas(dir.path() / "frames" / f.file);
        if (!expected.empty() && picture.rgb == expected.back().picture.rgb) continue;
        const long start = std::lround((f.time_ms - origin) / 10.0);
        if (!expected.empty() && start - expected.back().start < 2) {
            expected.back().picture = std::move(picture);
        } else {
            expected.push_back({start, std::move(picture)});
        }
    }
    ASSERT_EQ(gif.frames.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (i + 1 < expected.size()) {
            EXPECT_EQ(gif.frames[i].delay_cs, expected[i + 1].start - expected[i].start) << "frame " << i;
        }
        EXPECT_EQ(video_testing::plain_points_differing(expected[i].picture, packed(gif.frames[i].shown)), 0)
            << "frame " << i << " shows other colours";
    }

    // The show ends 20 ticks after its credits, which a retrace shows up to
    // one frame later; the frames after theirs are the cursor's blinks.
    auto credits = exported.end();
    while (credits != exported.begin() && std::prev(credits)->mode == "03h") --credits;
    ASSERT_NE(credits, exported.end()) << "the credits in text mode end the run";
    using testing_support::retrace_ms, testing_support::tick_ms;
    const double latest_end = credits->time_ms + 20 * tick_ms;
    const double total_ms = gif.total_cs() * 10.0;
    EXPECT_LE(total_ms, latest_end - origin + 5.0);
    EXPECT_GE(total_ms, latest_end - retrace_ms - tick_ms - origin - 5.0);
    EXPECT_EQ(whole_outputs::working_files_in(dir.path()), std::vector<std::filesystem::path>{});
}

TEST(RecordCommand, AnEarlyExitRecordsWhatWasShownOrNothing) {
    TempDir dir;
    // No picture to load: the program exits before the first retrace.
    const auto o = testing_support::run_command("drowsmere", dir.path(), {"--record", "none.gif"});
    EXPECT_EQ(o.status, 1) << "the program's own status";
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "none.gif"));
    EXPECT_EQ(whole_outputs::working_files_in(dir.path()), std::vector<std::filesystem::path>{});
    EXPECT_NE(o.err.find("none.gif was not written"), std::string::npos) << o.err;
    EXPECT_EQ(o.err.rfind("drowsmere: ", 0), 0u) << "said as every line of the command is: " << o.err;
}

// A recording killed outright leaves its working file; the next run that
// records under that name takes it away, and leaves its own file alone.
TEST(RecordCommand, AKilledRecordingsWorkingFileGoesWithTheNextRecording) {
    TempDir dir;
    testing_support::CommandOptions options;
    options.while_running = [&](pid_t pid) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < give_up) {
            for (const auto& working : whole_outputs::working_files_in(dir.path()))
                if (std::filesystem::file_size(working) > 0) {
                    ::kill(pid, SIGKILL);
                    return;
                }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ADD_FAILURE() << "the recording never got under way";
        ::kill(pid, SIGKILL);
    };
    // On the real clock the show lasts its 18 s, long past the kill.
    const auto killed = testing_support::run_command(
        "drowsmere", dir.path(), {"--dir", DROWSMERE_ASSETS_DIR, "--no-display", "--record", "show.gif"}, options);
    ASSERT_EQ(killed.signal, SIGKILL);
    ASSERT_EQ(whole_outputs::working_files_in(dir.path()).size(), 1u);

    ASSERT_EQ(run_show(dir.path(), {"--record", "show.gif", "--key-at", "1"}), 1);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"show.gif"});
    EXPECT_TRUE(whole_outputs::is_whole_gif(dir.path() / "show.gif"));
}

}  // namespace
