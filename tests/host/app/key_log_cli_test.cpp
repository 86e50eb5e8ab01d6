// The run's keys written out and given again: the same pictures at the same
// retraces, file for file and byte for byte; a key log that is not one
// refused on one line that names its line. And clips of a run: their first
// picture the one on the screen at their start, their length the time asked.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/command_run.h"
#include "support/guest_run.h"
#include "support/video_decoded.h"

namespace {

namespace fs = std::filesystem;
using testing_support::run_command;

// A folder holding just eye.dat, which each test here makes afresh and runs the command in, so
// that relative names on the command line land inside it.
struct RunFolder : testing_support::TempDir {
    RunFolder() { write("eye.dat", testing_support::read_file(fs::path(DROWSMERE_ASSETS_DIR) / "eye.dat")); }
    void write_text(const std::string& name, const std::string& text) const {
        write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
};

// Every file of an export, by name.
std::map<std::string, std::vector<std::uint8_t>> files_of(const fs::path& folder) {
    // Only the folder's own entries are read, not those of folders below it. The map keeps them
    // sorted by name, and the clip test relies on that order.
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = testing_support::read_file(entry.path());
    return files;
}

// Turns a picture's name into its retrace: "000350.png" gives "000350", which is read in decimal
// as 350. A name that does not begin with a number, such as frames.csv, makes stoull throw, so
// callers look for the .png ending first.
std::uint64_t retrace_of(const std::string& png) { return std::stoull(png.substr(0, png.find('.'))); }

// A retrace is 800 dots by 449 lines at 25.175 MHz.
constexpr double retrace_ms = 800.0 * 449.0 / 25'175'000.0 * 1000.0;

TEST(KeyLogRun, AReplayedLogGivesTheSamePicturesAndRecording) {
    const RunFolder dir;
    // Three key events for the replay to reproduce: right pressed, right released, then a press
    // with no key named, which stands for space. Status 1 is how a run ends when the show reaches
    // its own end.
    const auto keyed = run_command("drowsmere", dir.path(),
                                   {"--frames", "keyed", "--record", "keyed.gif", "--key-at", "2.3:right",
                                    "--key-up-at", "2.33:right", "--key-at", "2.35", "--keys-out", "keys.txt"});
    ASSERT_EQ(keyed.status, 1) << keyed.err;
    // The same show without keys. It is the control: if the keys left the pictures as they were,
    // the equality of the keyed and replayed runs would prove nothing.
    const auto plain = run_command("drowsmere", dir.path(), {"--frames", "plain"});
    ASSERT_EQ(plain.status, 1) << plain.err;
    // The replay reads its keys only from the log, and writes a second log so that what it
    // received can be compared with what it was given.
    const auto replay = run_command("drowsmere", dir.path(),
                                    {"--frames", "replayed", "--record", "replayed.gif", "--keys-in", "keys.txt",
                                     "--keys-out", "again.txt"});
    ASSERT_EQ(replay.status, 1) << replay.err;
    ASSERT_EQ(run_command("drowsmere", dir.path(), {"--record", "replayed.mkv", "--keys-in", "keys.txt"}).status, 1);

    const auto keyed_files = files_of(dir.path() / "keyed");
    EXPECT_NE(keyed_files, files_of(dir.path() / "plain")) << "the keys changed nothing: the test shows nothing";
    // The maps compare names and bytes together, so a picture missing, added or moved to another
    // retrace fails here just as a changed one does.
    EXPECT_EQ(keyed_files, files_of(dir.path() / "replayed"));
    EXPECT_EQ(testing_support::read_file(dir.path() / "keyed.gif"),
              testing_support::read_file(dir.path() / "replayed.gif"));
    // The lossless video of a replay shows the same pictures at the same
    // times (its file differs only in what the muxer makes up anew each
    // time, such as the segment's identity).
    ASSERT_EQ(run_command("drowsmere", dir.path(),
                          {"--record", "keyed.mkv", "--key-at", "2.3:right", "--key-up-at", "2.33:right", "--key-at", "2.35"})
                  .status,
              1);
    ASSERT_EQ(run_command("drowsmere", dir.path(), {"--record", "plain.mkv"}).status, 1);
    const auto keyed_video = video_testing::decode_video(dir.path() / "keyed.mkv");
    const auto replayed_video = video_testing::decode_video(dir.path() / "replayed.mkv");
    const auto plain_video = video_testing::decode_video(dir.path() / "plain.mkv");
    ASSERT_EQ(keyed_video.error, "");
    ASSERT_EQ(replayed_video.error, "");
    // This has to stop the test when the counts differ, since the loop below indexes both lists by
    // the keyed video's length.
    ASSERT_EQ(keyed_video.pictures.size(), replayed_video.pictures.size());
    EXPECT_NE(keyed_video.pictures.size(), plain_video.pictures.size()) << "the keys changed nothing in the video";
    for (std::size_t i = 0; i < keyed_video.pictures.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(keyed_video.pictures[i].start_ms, replayed_video.pictures[i].start_ms);
        // Comparing inside EXPECT_TRUE reports only that the pictures differ, without printing
        // their contents.
        EXPECT_TRUE(keyed_video.pictures[i].rgb == replayed_video.pictures[i].rgb);
    }

    // The replay received the same keys, and says so in the same words.
    EXPECT_EQ(testing_support::read_file(dir.path() / "keys.txt"), testing_support::read_file(dir.path() / "again.txt"));

    // A key arrives at the first retrace at or after its time: 2.3 s is
    // retrace 161.2, 2.33 s is 163.3 and 2.35 s is 164.7.
    std::ifstream log(dir.path() / "keys.txt");
    std::string first, line;
    std::getline(log, first);
    EXPECT_EQ(first, "drowsmere-keys 1");
    std::vector<std::string> keys;
    // Blank lines and lines starting with # carry no key. What is left reads as retrace, down or
    // up, scan code and ASCII, the last two in hex: "165 down 39 20" is space pressed at retrace
    // 165.
    while (std::getline(log, line))
        if (!line.empty() && line[0] != '#') keys.push_back(line);
    // The log may hold more than the three keys given, but fewer would make the indexing below run
    // past the end.
    ASSERT_GE(keys.size(), 3u);
    EXPECT_EQ(keys[0], "162 down 4D 00");
    EXPECT_EQ(keys[1], "164 up 4D 00");
    EXPECT_EQ(keys[2], "165 down 39 20");
}

TEST(KeyLogRun, RefusesALogThatIsNotOneNamingItsLine) {
    const struct {
        const char* name;
        const char* text;  // null: no such file
        const char* says;
    } cases[] = {
        {"missing.txt", nullptr, "--keys-in missing.txt: cannot read: No such file or directory"},
        {"empty.txt", "", "--keys-in empty.txt: line 1: no 'drowsmere-keys 1'"},
        {"unversioned.txt", "10 down 39 20\n", "--keys-in unversioned.txt: line 1:"},
        {"backwards.txt", "drowsmere-keys 1\n10 down 39 20\n9 up 39 00\n", "--keys-in backwards.txt: line 3:"},
        {"junk.txt", "drowsmere-keys 1\n# fine\n10 down 39 20 x\n", "--keys-in junk.txt: line 3:"},
        {"scan.txt", "drowsmere-keys 1\n\n\n10 down F9 20\n", "--keys-in scan.txt: line 4:"},
    };
    const RunFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A null text leaves the file unwritten, which is the missing.txt case.
        if (c.text) dir.write_text(c.name, c.text);
        const auto run = run_command("drowsmere", dir.path(), {"--keys-in", c.name, "--frames", "out"});
        EXPECT_EQ(run.status, 2);
        // Searching backwards from position 0 can only match at the start, so this asks for a
        // prefix. The table can then leave the rest of the message open.
        EXPECT_EQ(run.err.rfind(std::string("drowsmere: ") + c.says, 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_FALSE(fs::exists(dir.path() / "out" / "frames.csv"));
    }
}

// Compares a clip with a full run of the same show, which works because picture files are named by
// their retrace in both.
TEST(ClipRun, StartsWithThePictureOnTheScreenAndLastsAsAsked) {
    const RunFolder dir;
    ASSERT_EQ(run_command("drowsmere", dir.path(), {"--frames", "full"}).status, 1);
    const auto clip = run_command("drowsmere", dir.path(),
                                  {"--start-at", "5", "--stop-at", "9", "--frames", "clip", "--record", "clip.mkv"});
    // A run cut short by --stop-at ends with 0, unlike the full run above, which reaches the
    // show's own end and gives 1.
    ASSERT_EQ(clip.status, 0) << clip.err;
    EXPECT_EQ(clip.err, "");
    // The same clip asked for in retraces. It must match file for file, so both ways of giving a
    // moment have to meet at the same retrace.
    const auto by_retraces = run_command("drowsmere", dir.path(), {"--start-at", "r350", "--stop-at", "r630", "--frames", "by_retraces"});
    ASSERT_EQ(by_retraces.status, 0) << by_retraces.err;

    // Moments round down, unlike keys, which wait for the next retrace: 5000 / 14.268 is 350.4,
    // giving 350, and 9000 / 14.268 is 630.8, giving 630.
    const std::uint64_t first = static_cast<std::uint64_t>(5000.0 / retrace_ms);
    const std::uint64_t stop = static_cast<std::uint64_t>(9000.0 / retrace_ms);
    ASSERT_EQ(first, 350u);
    const auto full = files_of(dir.path() / "full");
    const auto clipped = files_of(dir.path() / "clip");
    EXPECT_EQ(clipped, files_of(dir.path() / "by_retraces"));

    // The first picture: the full run's last one drawn by the clip's start.
    std::string on_screen;
    // The names are padded to six digits and come in sorted order, so the last match is the latest
    // picture at or before retrace 350.
    for (const auto& [name, bytes] : full)
        if (name.ends_with(".png") && retrace_of(name) <= first) on_screen = name;
    char first_name[32];
    // The clip's first picture is named after the retrace it starts at, 000350.png, even if the
    // full run drew that picture earlier and so has it under a lower number.
    std::snprintf(first_name, sizeof first_name, "%06llu.png", static_cast<unsigned long long>(first));
    ASSERT_TRUE(clipped.contains(first_name));
    EXPECT_EQ(clipped.at(first_name), full.at(on_screen)) << on_screen;
    // Then the full run's own pictures up to the stop, and none after.
    for (const auto& [name, bytes] : full) {
        if (!name.ends_with(".png") || retrace_of(name) <= first) continue;
        SCOPED_TRACE(name);
        // The stop is exclusive: a picture at retrace 629 belongs to the clip, one at 630 does
        // not.
        if (retrace_of(name) < stop) {
            ASSERT_TRUE(clipped.contains(name));
            EXPECT_EQ(clipped.at(name), bytes);
        } else {
            EXPECT_FALSE(clipped.contains(name));
        }
    }

    const video_testing::DecodedVideo video = video_testing::decode_video(dir.path() / "clip.mkv");
    ASSERT_EQ(video.error, "");
    // A clip covers whole retraces: 630 - 350 = 280 of them last about 3995 ms, not 4000. One
    // retrace plus a millisecond of slack allows for that.
    EXPECT_NEAR(video.duration_ms, 4000.0, retrace_ms + 1.0);
    ASSERT_FALSE(video.pictures.empty());
    // Times in the video count from the clip's start, so the first picture stands at 0 and not at
    // 5 s.
    EXPECT_NEAR(video.pictures.front().start_ms, 0.0, 0.5);
}

// Order is judged across both units: r10 is about 143 ms, so a stop at 0.1 s comes before it.
// Equal moments are refused too, as is a stop at r0 with no start given.
TEST(ClipRun, RefusesMomentsThatAreNotTimesOrOutOfOrder) {
    const struct {
        std::vector<std::string> arguments;
        const char* says;
    } cases[] = {
        {{"--start-at", "9", "--stop-at", "5"}, "--stop-at must come after --start-at"},
        {{"--start-at", "5", "--stop-at", "5"}, "--stop-at must come after --start-at"},
        {{"--start-at", "r10", "--stop-at", "0.1"}, "--stop-at must come after --start-at"},
        {{"--stop-at", "r0"}, "--stop-at must come after --start-at"},
        {{"--start-at", "soon"}, "--start-at needs a time"},
        {{"--start-at", "-1"}, "--start-at needs a time"},
        {{"--stop-at", "r"}, "--stop-at needs a time"},
        {{"--stop-at", "r-3"}, "--stop-at needs a time"},
        {{"--stop-at", "1e3"}, "--stop-at needs a time"},
    };
    const RunFolder dir;
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        // An export is asked for in each case so that the last check can show the refusal came
        // before its folder was made.
        arguments.insert(arguments.end(), {"--frames", "out"});
        SCOPED_TRACE(arguments[1]);
        const auto run = run_command("drowsmere", dir.path(), arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err.rfind(std::string("drowsmere: ") + c.says, 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_FALSE(fs::exists(dir.path() / "out"));
    }
}

}  // namespace
