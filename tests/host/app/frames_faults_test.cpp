// Around a --frames run: the tick counter wrapping, and the folder's own
// files from one run to the next. What each output does against a fault at
// its name is in output_faults_test.cpp, how a run ends in run_endings_test.cpp.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "host/capture/frames_folder.h"
#include "show/show.h"
#include "support/command_run.h"
#include "support/fresh_guest.h"
#include "support/guest_run.h"
#include "toolkit/random.h"

using namespace drowsmere;
using namespace show;

namespace {


using testing_support::CommandOutcome;
using testing_support::TempDir;
namespace fs = std::filesystem;

// SIGSTOP is delivered in its own time: until every thread of the process
// reads as stopped, its workers may still be making files.
void wait_until_stopped(pid_t pid) {
    const fs::path tasks = fs::path("/proc") / std::to_string(pid) / "task";
    for (int attempt = 0; attempt < 2000; ++attempt) {
        bool all_stopped = true;
        std::error_code error;
        for (const fs::directory_entry& task : fs::directory_iterator(tasks, error)) {
            std::ifstream stat(task.path() / "stat");
            std::string line;
            std::getline(stat, line);
            // The state is the field after the parenthesised name.
            const auto close = line.rfind(')');
            if (close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'T') all_stopped = false;
        }
        if (!error && all_stopped) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    FAIL() << "process " << pid << " did not stop";
}

// A folder of its own holding the show's picture.
struct ShowFolder : TempDir {
    ShowFolder() { write("eye.dat", testing_support::read_file(fs::path(DROWSMERE_ASSETS_DIR) / "eye.dat")); }
};

CommandOutcome play(const TempDir& dir, std::vector<std::string> extra = {},
                    const testing_support::CommandOptions& options = {}) {
    std::vector<std::string> arguments = {"--frames", "frames"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return testing_support::run_command("drowsmere", dir.path(), arguments, options);
}

// --- the tick counter --------------------------------------------------------

struct ShowTiming {
    std::uint64_t scan_outs;
    pc::Time end;
};

ShowTiming time_show(std::uint16_t tick_start) {
    pc::MachineConfig config;
    config.current_directory = DROWSMERE_ASSETS_DIR;
    config.tick_start = tick_start;
    testing_support::fresh_guest_state();
    testing_support::GuestMachine guest(config);
    const auto result = guest.run([] { show::main(); }, testing_support::exits_with(1));
    return {guest.machine.retraces_shown(), result.time_after};
}

// Starts just short of the wrap, at it, and on the signed 16-bit boundary of
// the tick difference, so that a wrap falls inside a wait of every length.
constexpr std::uint16_t wrapping_starts[] = {65530, 65535, 65520, 65200, 65000, 32760, 32767, 32768};

TEST(TickWrap, TheShowTakesTheSameRetracesWhereverTheCountStarts) {
    const ShowTiming reference = time_show(0);
    for (const std::uint16_t start : wrapping_starts) {
        SCOPED_TRACE(start);
        const ShowTiming timing = time_show(start);
        EXPECT_EQ(timing.scan_outs, reference.scan_outs) << start;
        EXPECT_EQ(timing.end, reference.end) << start;
    }
}

TEST(TickWrap, TheFrameRecordIsTheSameWhereverTheCountStarts) {
    const ShowFolder reference_dir;
    ASSERT_EQ(play(reference_dir, {"--tick-start", "0"}).status, 1);
    const auto reference = testing_support::read_csv(reference_dir.path() / "frames" / "frames.csv");
    ASSERT_GE(reference.size(), 2u);
    for (const std::uint16_t start : wrapping_starts) {
        const ShowFolder dir;
        const auto o = play(dir, {"--tick-start", std::to_string(start)});
        EXPECT_EQ(o.status, 1) << start;
        EXPECT_EQ(testing_support::read_csv(dir.path() / "frames" / "frames.csv"), reference) << start;
    }
}

// --- the folder itself -------------------------------------------------------

TEST(FramesFolder, IsMadeWhenMissingAndKeepsWhatWasThere) {
    const ShowFolder dir;
    // Files of the user's beside where the frames go, one of them an old index's name-alike.
    const fs::path frames = dir.path() / "old";
    fs::create_directories(frames / "sub");
    dir.write("old/notes.txt", {1, 2, 3});
    dir.write("old/frames.csv.bak", {4});
    dir.write("old/sub/000001.png", {5});
    const auto o = testing_support::run_command("drowsmere", dir.path(), {"--frames", "old"});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(testing_support::read_file(frames / "notes.txt"), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(testing_support::read_file(frames / "frames.csv.bak"), (std::vector<std::uint8_t>{4}));
    EXPECT_EQ(testing_support::read_file(frames / "sub" / "000001.png"), (std::vector<std::uint8_t>{5}));
    EXPECT_TRUE(fs::exists(frames / "frames.csv"));

    const auto nested = testing_support::run_command("drowsmere", dir.path(), {"--frames", "a/b/c"});
    EXPECT_EQ(nested.status, 1);
    EXPECT_GE(testing_support::read_csv(dir.path() / "a" / "b" / "c" / "frames.csv").size(), 2u);
}

TEST(FramesFolder, AFramesCsvThatIsNotAnIndexIsLeftAndTheRunRefused) {
    const ShowFolder dir;
    fs::create_directory(dir.path() / "out");
    dir.write("out/frames.csv", {'m', 'i', 'n', 'e', '\n'});
    const auto o = testing_support::run_command("drowsmere", dir.path(), {"--frames", "out"});
    EXPECT_EQ(o.status, 3);
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_EQ(testing_support::read_file(dir.path() / "out" / "frames.csv"), (std::vector<std::uint8_t>{'m', 'i', 'n', 'e', '\n'}));
    EXPECT_FALSE(fs::exists(dir.path() / "out" / "000001.png"));
}

// A second run into the folder retires the first run's pictures, and only
// the ones that are still what the first run made.
TEST(FramesFolder, ALaterRunRetiresTheEarlierRunsPicturesAndNothingElse) {
    const ShowFolder dir;
    ASSERT_EQ(testing_support::run_command("drowsmere", dir.path(), {"--frames", "out"}).status, 1);
    const fs::path out = dir.path() / "out";
    std::vector<std::string> first;
    for (const auto& row : testing_support::read_csv(out / "frames.csv")) first.push_back(row[0]);
    first.erase(first.begin());  // the header
    // A key before the start: the second run shows only a few pictures.
    const auto probe_dir = std::make_unique<ShowFolder>();
    ASSERT_EQ(testing_support::run_command("drowsmere", probe_dir->path(), {"--frames", "out", "--key-at", "0"}).status, 1);
    std::set<std::string> second;
    for (const auto& row : testing_support::read_csv(probe_dir->path() / "out" / "frames.csv")) second.insert(row[0]);
    std::vector<std::string> only_first;
    for (const std::string& name : first)
        if (!second.count(name)) only_first.push_back(name);
    ASSERT_GE(only_first.size(), 4u);

    // What the user did to the first run's folder since: a picture replaced by
    // a file of theirs, one by a link, one touched after the run, and files of
    // theirs that the index never listed.
    const fs::path replaced = out / only_first[0], linked = out / only_first[1], touched = out / only_first[2];
    fs::remove(replaced);
    dir.write("out/" + only_first[0], {'m', 'i', 'n', 'e'});
    fs::remove(linked);
    fs::create_symlink(dir.path() / "eye.dat", linked);
    fs::last_write_time(touched, fs::last_write_time(out / "frames.csv") + std::chrono::seconds(5));
    dir.write("out/999999.png", {'m', 'i', 'n', 'e'});
    dir.write("out/notes.txt", {'m', 'i', 'n', 'e'});

    const auto o = testing_support::run_command("drowsmere", dir.path(), {"--frames", "out", "--key-at", "0"});
    ASSERT_EQ(o.status, 1) << o.err;
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(out)) left.insert(entry.path().filename().string());
    std::set<std::string> expected = second;  // the new index and its pictures
    expected.erase("file");
    expected.insert({"frames.csv", only_first[0], only_first[1], only_first[2], "999999.png", "notes.txt"});
    EXPECT_EQ(left, expected);
    EXPECT_EQ(testing_support::read_file(replaced), (std::vector<std::uint8_t>{'m', 'i', 'n', 'e'}));
    EXPECT_TRUE(fs::is_symlink(linked));
    EXPECT_EQ(testing_support::read_file(dir.path() / "eye.dat"),
              testing_support::read_file(fs::path(DROWSMERE_ASSETS_DIR) / "eye.dat"));
}

// A run that does not reach its end takes its own pictures away again: no
// folder is left that looks like a run but lists nothing.
TEST(FramesFolder, ARunThatFailsLeavesNoPicturesOfItsOwn) {
    const ShowFolder dir;
    const auto first = testing_support::run_command("drowsmere", dir.path(), {"--frames", "out"});
    ASSERT_EQ(first.status, 1);
    const auto rows = testing_support::read_csv(dir.path() / "out" / "frames.csv");
    ASSERT_GT(rows.size(), 6u);
    // The fifth picture's name taken by a folder: the second run fails there.
    const fs::path blocked = dir.path() / "out" / rows[5][0];
    fs::remove(blocked);
    fs::create_directory(blocked);
    dir.write("out/notes.txt", {'k'});
    const auto second = testing_support::run_command("drowsmere", dir.path(), {"--frames", "out"});
    EXPECT_EQ(second.status, 3);
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.path() / "out")) left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{rows[5][0], "notes.txt"}));
}

// --- runs that were killed ---------------------------------------------------

std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

std::size_t pictures_in(const fs::path& folder) {
    std::size_t count = 0;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == ".png") ++count;
    return count;
}

// The index's pictures and the index itself.
std::set<std::string> listed_by(const fs::path& index) {
    std::set<std::string> names = {index.filename().string()};
    const auto rows = testing_support::read_csv(index);
    for (std::size_t i = 1; i < rows.size(); ++i) names.insert(rows[i][0]);
    return names;
}

// Runs the show on the real clock into `out` and calls `at_pictures` once that
// many pictures are in place (the run then lasts many seconds more).
testing_support::CommandOptions once_pictures_are_in(const fs::path& out, std::size_t count,
                                                     std::function<void(pid_t)> at_pictures) {
    testing_support::CommandOptions options;
    options.while_running = [=](pid_t pid) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (pictures_in(out) < count) {
            if (std::chrono::steady_clock::now() > give_up) {
                ADD_FAILURE() << "the run never put " << count << " pictures in place";
                ::kill(pid, SIGKILL);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        at_pictures(pid);
    };
    return options;
}

TEST(FramesFolder, AfterAKilledRunTheNextWholeRunLeavesOnlyItsOwnPictures) {
    const ShowFolder dir;
    const fs::path out = dir.path() / "out";
    fs::create_directory(out);
    dir.write("out/notes.txt", {'k'});
    const auto killed = testing_support::run_command(
        "drowsmere", dir.path(), {"--no-display", "--frames", "out"},
        once_pictures_are_in(out, 12, [](pid_t pid) { ::kill(pid, SIGKILL); }));
    ASSERT_EQ(killed.signal, SIGKILL);
    std::size_t working = 0;
    for (const std::string& name : names_in(out)) working += name.starts_with("frames.csv.") && name.ends_with(".partial");
    ASSERT_EQ(working, 1u) << "the killed run left its working index";
    ASSERT_GE(pictures_in(out), 12u);

    // A key at once: far fewer pictures than the killed run had put in place.
    const auto whole = testing_support::run_command("drowsmere", dir.path(), {"--frames", "out", "--key-at", "0"});
    ASSERT_EQ(whole.status, 1) << whole.err;
    std::set<std::string> expected = listed_by(out / "frames.csv");
    ASSERT_LT(expected.size(), 12u);
    expected.insert("notes.txt");
    EXPECT_EQ(names_in(out), expected);
}

TEST(FramesFolder, ARunStillWritingTheFolderIsLeftAloneAndTheNewRunRefused) {
    const ShowFolder dir;
    const fs::path out = dir.path() / "out";
    CommandOutcome second;
    std::set<std::string> before, after;
    const auto first = testing_support::run_command(
        "drowsmere", dir.path(), {"--no-display", "--frames", "out"}, once_pictures_are_in(out, 4, [&](pid_t pid) {
            ::kill(pid, SIGSTOP);  // holds still, its files and locks as they are
            wait_until_stopped(pid);
            before = names_in(out);
            second = testing_support::run_command("drowsmere", dir.path(), {"--frames", "out"});
            after = names_in(out);
            ::kill(pid, SIGCONT);
            ::kill(pid, SIGTERM);
        }));
    EXPECT_EQ(first.status, 128 + SIGTERM);
    EXPECT_EQ(second.status, 3);
    EXPECT_EQ(std::count(second.err.begin(), second.err.end(), '\n'), 1) << second.err;
    EXPECT_NE(second.err.find("another run is writing there"), std::string::npos) << second.err;
    EXPECT_EQ(second.out, "") << "the refused run never started";
    EXPECT_EQ(after, before) << "nothing of the running one's was touched";
}

// Of what stands by a working name, only plain files no one holds are the
// program's; an index among them must read as one of ours.
TEST(FramesFolder, OnlyWorkingFilesOfOursAreRetired) {
    const ShowFolder dir;
    const fs::path out = dir.path() / "out";
    fs::create_directory(out);
    const std::vector<std::uint8_t> png_start = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0};
    dir.write("out/000900.png", png_start);
    dir.write("out/000901.png", {'m', 'i', 'n', 'e'});
    const std::string index = std::string(host::frame_index_header) + "000900.png,900,1.0,13h\n000901.png,901,2.0,13h\n";
    dir.write("out/frames.csv.Kill01.partial", std::vector<std::uint8_t>(index.begin(), index.end()));
    dir.write("out/000902.png.Kill02.partial", png_start);
    dir.write("out/frames.csv.Mine01.partial", {'m', 'i', 'n', 'e', '\n'});
    dir.write("out/precious", {'p'});
    fs::create_symlink(out / "precious", out / "frames.csv.Link01.partial");
    fs::create_symlink(out / "precious", out / "000903.png.Link02.partial");

    const auto o = testing_support::run_command("drowsmere", dir.path(), {"--frames", "out", "--key-at", "0"});
    ASSERT_EQ(o.status, 1) << o.err;
    std::set<std::string> expected = listed_by(out / "frames.csv");
    expected.insert({"000901.png", "frames.csv.Mine01.partial", "precious", "frames.csv.Link01.partial",
                     "000903.png.Link02.partial"});
    EXPECT_EQ(names_in(out), expected);
    EXPECT_EQ(testing_support::read_file(out / "000901.png"), (std::vector<std::uint8_t>{'m', 'i', 'n', 'e'}));
    EXPECT_EQ(testing_support::read_file(out / "precious"), (std::vector<std::uint8_t>{'p'}));
}

}  // namespace
