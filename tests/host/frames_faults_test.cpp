// Faults around a --frames run: the tick counter wrapping, a full disk, a
// folder that cannot be written, a stop by signal, and the folder's own files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <thread>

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

// A run that could not finish: a status of its own, one line on standard
// error, and no index that would claim the frames are complete.
void expect_failed_run(const CommandOutcome& o, const fs::path& frames, int status, const std::string& reason) {
    EXPECT_FALSE(o.timed_out);
    EXPECT_EQ(o.signal, 0);
    EXPECT_EQ(o.status, status);
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), status == 3 ? 1 : 0) << o.err;
    EXPECT_NE(o.err.find(reason), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(frames / "frames.csv"));
    EXPECT_FALSE(fs::exists(frames / "frames.csv.partial"));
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

// --- a full disk and a folder that cannot be written -------------------------

// A small file system of its own over a folder, for as long as the test runs;
// only where the tests may mount (as root, with the right to).
class ScopedTmpfs {
public:
    ScopedTmpfs(const fs::path& where, const char* size, bool read_only) : where_(where) {
        fs::create_directories(where);
        const std::string data = std::string("size=") + size;
        mounted_ = ::mount("tmpfs", where.c_str(), "tmpfs", read_only ? MS_RDONLY : 0, data.c_str()) == 0;
    }
    ~ScopedTmpfs() {
        if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
    }
    ScopedTmpfs(const ScopedTmpfs&) = delete;
    ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;
    bool mounted() const { return mounted_; }

private:
    fs::path where_;
    bool mounted_ = false;
};

TEST(FramesFaults, AFullDiskEndsTheRunWithoutAnIndex) {
    const ShowFolder dir;
    const ScopedTmpfs disk(dir.path() / "frames", "4k", false);  // not even the first frame fits
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here (needs root)";
    expect_failed_run(play(dir), dir.path() / "frames", 3, "No space left on device");
}

TEST(FramesFaults, AFrameThatCannotBeStoredEndsTheRun) {
    // The frame's own name leads to a device that is always full.
    const ShowFolder dir;
    fs::create_directory(dir.path() / "frames");
    fs::create_symlink("/dev/full", dir.path() / "frames" / "000001.png");
    expect_failed_run(play(dir), dir.path() / "frames", 3, "000001.png");
    EXPECT_TRUE(fs::is_symlink(dir.path() / "frames" / "000001.png")) << "what was there before stays";
}

TEST(FramesFaults, AnIndexThatCannotBeStoredEndsTheRun) {
    const ShowFolder dir;
    fs::create_directory(dir.path() / "frames");
    fs::create_symlink("/dev/full", dir.path() / "frames" / "frames.csv.partial");
    expect_failed_run(play(dir), dir.path() / "frames", 3, "frames.csv");
}

TEST(FramesFaults, AReadOnlyFolderIsRefusedBeforeTheShow) {
    const ShowFolder dir;
    const ScopedTmpfs disk(dir.path() / "frames", "64k", true);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here (needs root)";
    const auto o = play(dir);
    expect_failed_run(o, dir.path() / "frames", 3, "Read-only file system");
    EXPECT_EQ(o.out, "") << "the program never started";
}

TEST(FramesFaults, AFolderWithoutWritePermissionIsRefusedBeforeTheShow) {
    if (!testing_support::permissions_can_be_enforced())
        GTEST_SKIP() << "file permissions do not stop writes on this machine (root without a way to drop its override)";
    const ShowFolder dir;
    fs::create_directory(dir.path() / "frames");
    fs::permissions(dir.path() / "frames", fs::perms::owner_read | fs::perms::owner_exec);
    testing_support::CommandOptions options;
    options.without_permission_override = true;
    const auto o = play(dir, {}, options);
    expect_failed_run(o, dir.path() / "frames", 3, "Permission denied");
    EXPECT_EQ(o.out, "");
}

TEST(FramesFaults, AFolderThatCannotBeMadeIsRefusedBeforeTheShow) {
    const ShowFolder dir;
    const auto o = testing_support::run_command("drowsmere", dir.path(), {"--frames", "eye.dat/frames"});
    EXPECT_EQ(o.status, 3);
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_NE(o.err.find("eye.dat/frames"), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "");
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "eye.dat"));
}

// --- stopped by a signal -----------------------------------------------------

// Holds the first frame's file as a pipe that is already full, so the run
// stops in its first write for as long as the test likes, mid-run.
class StalledFirstFrame {
public:
    explicit StalledFirstFrame(const fs::path& frames) : path_(frames / "000001.png") {
        fs::create_directories(frames);
        if (::mkfifo(path_.c_str(), 0644) != 0) return;
        read_fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        write_fd_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        const std::vector<char> filler(4096, 'x');
        while (write_fd_ >= 0 && ::write(write_fd_, filler.data(), filler.size()) > 0) {
        }
    }
    ~StalledFirstFrame() {
        if (write_fd_ >= 0) ::close(write_fd_);
        if (read_fd_ >= 0) ::close(read_fd_);
    }
    StalledFirstFrame(const StalledFirstFrame&) = delete;
    StalledFirstFrame& operator=(const StalledFirstFrame&) = delete;
    bool ready() const { return read_fd_ >= 0 && write_fd_ >= 0; }
    const fs::path& path() const { return path_; }

    // True once the program in `pid` holds the pipe open: it is then inside
    // the frame's write. Until the exec, the pipe's ends of the test itself
    // are still there too.
    bool wait_for_writer(pid_t pid, const std::string& program) const {
        const fs::path proc = "/proc/" + std::to_string(pid);
        for (int attempt = 0; attempt < 30'000; ++attempt) {
            std::error_code error;
            if (fs::read_symlink(proc / "exe", error).filename() != program) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            for (const auto& entry : fs::directory_iterator(proc / "fd", error))
                if (fs::read_symlink(entry.path(), error) == path_) return wait_until_blocked(proc);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // On the virtual clock the program never sleeps of its own accord: asleep
    // now, it is blocked in the write, which a signal then interrupts.
    static bool wait_until_blocked(const fs::path& proc) {
        for (int attempt = 0; attempt < 30'000; ++attempt) {
            std::ifstream stat(proc / "stat");
            std::string line;
            std::getline(stat, line);
            const auto end_of_name = line.rfind(')');
            if (end_of_name != std::string::npos && line.compare(end_of_name, 3, ") S") == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // The program's handlers are one-shot: once the signal's is gone from the
    // caught set, the handler has run, and the blocked write has returned.
    static bool wait_until_handled(pid_t pid, int signal) {
        const fs::path status = "/proc/" + std::to_string(pid) + "/status";
        for (int attempt = 0; attempt < 30'000; ++attempt) {
            std::ifstream in(status);
            for (std::string line; std::getline(in, line);)
                if (line.rfind("SigCgt:", 0) == 0 && !((std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1))
                    return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Lets the writer go on: drains the pipe until every writer has closed it.
    void drain() {
        ::close(write_fd_);
        write_fd_ = -1;
        ::fcntl(read_fd_, F_SETFL, ::fcntl(read_fd_, F_GETFL) & ~O_NONBLOCK);
        char buffer[4096];
        while (::read(read_fd_, buffer, sizeof buffer) > 0) {
        }
    }

private:
    fs::path path_;
    int read_fd_ = -1;
    int write_fd_ = -1;
};

TEST(FramesFaults, ASignalMidRunStopsItWithItsStatusAndNoIndex) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        const ShowFolder dir;
        StalledFirstFrame stall(dir.path() / "frames");
        ASSERT_TRUE(stall.ready());
        dir.write("frames/notes.txt", {'k', 'e', 'e', 'p'});
        bool reached = false, handled = false;
        testing_support::CommandOptions options;
        options.while_running = [&](pid_t pid) {
            reached = stall.wait_for_writer(pid, "drowsmere");
            ::kill(pid, signal);
            handled = StalledFirstFrame::wait_until_handled(pid, signal);
            stall.drain();
        };
        const auto o = play(dir, {}, options);
        ASSERT_TRUE(reached) << "the run never reached its first frame";
        EXPECT_TRUE(handled);
        expect_failed_run(o, dir.path() / "frames", 128 + signal, "");
        EXPECT_EQ(o.err, "");
        EXPECT_EQ(fs::status(stall.path()).type(), fs::file_type::fifo) << "what was there before stays";
        EXPECT_EQ(testing_support::read_file(dir.path() / "frames" / "notes.txt"),
                  (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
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

TEST(FramesFolder, AnEarlierRunsIndexGoesWhenALaterRunFails) {
    const ShowFolder dir;
    const auto first = testing_support::run_command("drowsmere", dir.path(), {"--frames", "out"});
    ASSERT_EQ(first.status, 1);
    const auto rows = testing_support::read_csv(dir.path() / "out" / "frames.csv");
    ASSERT_GT(rows.size(), 6u);
    // A folder where the fifth frame goes makes the second run fail part-way.
    const fs::path blocked = dir.path() / "out" / rows[5][0];
    fs::remove(blocked);
    fs::create_directory(blocked);
    const auto second = testing_support::run_command("drowsmere", dir.path(), {"--frames", "out"});
    EXPECT_EQ(second.status, 3);
    EXPECT_FALSE(fs::exists(dir.path() / "out" / "frames.csv")) << "the old index no longer matches the frames";
    EXPECT_TRUE(fs::is_directory(blocked));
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

}  // namespace
