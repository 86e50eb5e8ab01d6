/*
 * Drives an output through its life on a real file system: bytes go to a working file beside the
 * target, commit() renames it into place, and destruction without a commit removes it. Devices are
 * the exception, since they are written directly and have no working file. The tests plant links,
 * pipes, folders, locks and leftovers around the target, then compare the folder's entries and
 * contents with what should remain. Scope matters throughout: several checks come after the inner
 * block or try so that the output's destructor has already run.
 */
#include "host/base/output_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <sys/file.h>

#include "host/base/front_end_error.h"
#include "support/output_device_node.h"
#include "support/scoped_tmpfs.h"

namespace {

using host::OutputFile;

namespace fs = std::filesystem;

// Gives each test a folder of its own, named by process id and test name, so that runs side by
// side do not count each other's files.
class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("output-file-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // TearDown does not run in a killed process, and process ids come round again, so a folder
        // of this name may be left over. The entry counts below need it empty.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // A file that cannot be opened reads as an empty string, so its absence shows as a failed
    // comparison, not as an exception.
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The stream is a temporary: it is closed, and the text written out, by the end of the
    // statement. An existing file is cut to nothing first.
    static void put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    // Every entry of the folder, to show what a run left behind.
    std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), {})); }
    // A set, because a directory is listed in no particular order. Links appear under their own
    // names and are not followed.
    std::set<std::string> names() const {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder_)) found.insert(entry.path().filename().string());
        return found;
    }

    fs::path folder_;
};

TEST_F(OutputFileTest, AppearsUnderItsNameOnlyWhenCommitted) {
    const fs::path target = folder_ / "out.bin";
    OutputFile file(target);
    file.write(std::string("whole"));
    EXPECT_FALSE(fs::exists(target));
    // The working file has to share the target's folder, because a rename cannot cross from one
    // file system to another.
    EXPECT_EQ(file.working_path().parent_path(), folder_);
    file.commit();
    EXPECT_EQ(read(target), "whole");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(OutputFileTest, LeavesNothingWhenNotCommitted) {
    const fs::path target = folder_ / "out.bin";
    {
        // The inner block ends the output's life without a commit, so its destructor has run
        // before the entries are counted.
        OutputFile file(target);
        file.write(std::string("half"));
    }
    EXPECT_EQ(entries(), 0u);
}

TEST_F(OutputFileTest, NeverWritesThroughWhatIsAlreadyThere) {
    const fs::path precious = folder_ / "precious";
    struct Case {
        const char* what;
        void (*make)(const fs::path& precious, const fs::path& at);
    };
    const Case cases[] = {
        {"a symbolic link", [](const fs::path& p, const fs::path& at) { fs::create_symlink(p, at); }},
        {"a hard link", [](const fs::path& p, const fs::path& at) { fs::create_hard_link(p, at); }},
        {"a named pipe", [](const fs::path&, const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written afresh for each case, so that damage done in one round cannot show up as a
        // failure of the next.
        put(precious, "precious");
        const fs::path target = folder_ / "out.bin";
        c.make(precious, target);
        // Opening the target itself would change `precious` through either link, and on the pipe
        // it would wait for a reader that does not come. The output must replace the name instead.
        OutputFile file(target);
        file.write(std::string("new"));
        file.commit();
        EXPECT_EQ(read(precious), "precious");
        EXPECT_FALSE(fs::is_symlink(target));
        EXPECT_EQ(read(target), "new");
        // The next round makes its own entry here, and creating a link or pipe fails if the name
        // is taken.
        fs::remove(target);
    }
}

TEST_F(OutputFileTest, AWorkingNameThatExistsIsNeverReused) {
    const fs::path target = folder_ / "out.bin";
    OutputFile first(target);
    // Both outputs are alive at once. Making the second also clears leftover working files, and
    // must spare the first one's because its lock is held. Each commit then replaces the target,
    // so the last one wins.
    OutputFile second(target);
    EXPECT_NE(first.working_path(), second.working_path());
    first.write(std::string("first"));
    second.write(std::string("second"));
    first.commit();
    EXPECT_EQ(read(target), "first");
    second.commit();
    EXPECT_EQ(read(target), "second");
}

TEST_F(OutputFileTest, RefusesBeforeWritingAnything) {
    fs::create_directory(folder_ / "a-folder");
    // The suffix is a dot, six characters and ".partial", 15 in all: 250 + 15 = 265, over the
    // usual limit of 255 for one name.
    const std::string long_name(250, 'n');  // fits alone, not with the working suffix
    const struct {
        fs::path target;
        const char* reason;
    } cases[] = {
        {folder_ / "a-folder", "Is a directory"},
        {folder_ / "missing" / "out.bin", "No such file or directory"},
        {folder_ / long_name, "File name too long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.string());
        try {
            OutputFile file(c.target);
            // Reached only if the constructor did not throw; each of these targets has to be
            // refused there, before a byte is written.
            ADD_FAILURE() << "created " << file.working_path();
        } catch (const host::FrontEndError& error) {
            EXPECT_EQ(std::string(error.what()), "cannot write " + c.target.string() + ": " + c.reason);
        }
    }
    EXPECT_EQ(entries(), 1u);  // the folder only
}

TEST_F(OutputFileTest, AFailedRenameLeavesNoWorkingFile) {
    const fs::path target = folder_ / "out.bin";
    OutputFile file(target);
    file.write(std::string("x"));
    // A folder appears at the final name after the start: the rename fails.
    fs::create_directory(target);
    fs::create_directory(target / "inside");
    EXPECT_THROW(file.commit(), host::FrontEndError);
    // The one entry is the folder at the target; the listing does not descend to "inside". `file`
    // is still alive here, so the failed commit itself removed the working file, not the
    // destructor.
    EXPECT_EQ(entries(), 1u);
}

TEST_F(OutputFileTest, AFullDiskIsSaidAsSuchAndLeavesNothing) {
    const fs::path disk_folder = folder_ / "disk";
    const testing_support::ScopedTmpfs disk(disk_folder, "16k", false);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here (needs root)";
    const std::string block(64 * 1024, 'x');
    // A direct write can fail at once, while buffered bytes may fail only when flushed. Write and
    // commit therefore share one try, and both ways must give the same message.
    for (const bool buffered : {false, true}) {
        SCOPED_TRACE(buffered ? "through the stream" : "straight to the descriptor");
        const fs::path target = disk_folder / "out.bin";
        try {
            OutputFile file(target);
            if (buffered) file.stream();
            file.write(block);
            file.commit();
            ADD_FAILURE() << "64 KiB fitted on a 16 KiB disk";
        } catch (const host::FrontEndError& error) {
            EXPECT_EQ(std::string(error.what()), "cannot write " + target.string() + ": No space left on device");
        }
        // The exception has already destroyed `file`, so its working file must be gone and its
        // space given back before the next round.
        EXPECT_TRUE(fs::is_empty(disk_folder));
    }
}

// A device is written in place: it stays the very node it was, and no
// working file is made beside it or removed, however the output ends.
TEST_F(OutputFileTest, ADeviceIsWrittenThroughAndNeverReplacedOrRemoved) {
    const fs::path device = folder_ / "out.bin";
    // An empty string means the node was made; otherwise it holds the reason, which becomes the
    // skip message.
    if (const std::string why = output_testing::make_null_device(device); !why.empty()) GTEST_SKIP() << why;
    for (const bool committed : {true, false}) {
        SCOPED_TRACE(committed ? "committed" : "discarded");
        {
            OutputFile file(device);
            EXPECT_TRUE(file.written_through());
            EXPECT_FALSE(file.seekable());
            EXPECT_EQ(file.working_path(), fs::path());
            EXPECT_EQ(names(), std::set<std::string>{"out.bin"}) << "no working file";
            // Asking for the stream first sends the write through the buffer, so both endings are
            // tried with buffered output on a device.
            file.stream();
            file.write(std::string(100'000, 'x'));
            if (committed) file.commit();
        }
        EXPECT_TRUE(output_testing::is_null_device(device));
        EXPECT_EQ(names(), std::set<std::string>{"out.bin"});
    }
    // Through a link the same: the device is what the name leads to.
    fs::create_symlink(device, folder_ / "link.bin");
    // A link to a plain file is replaced by a commit, as tested above; a link to a device has to
    // survive it.
    OutputFile linked(folder_ / "link.bin");
    EXPECT_TRUE(linked.written_through());
    linked.commit();
    EXPECT_TRUE(fs::is_symlink(folder_ / "link.bin"));
    EXPECT_TRUE(output_testing::is_null_device(device));
}

TEST_F(OutputFileTest, ADeviceThatCannotBeOpenedIsOneLineNamingIt) {
    const fs::path device = folder_ / "gone.bin";
    if (const std::string why = output_testing::make_dead_device(device); !why.empty()) GTEST_SKIP() << why;
    try {
        OutputFile file(device);
        ADD_FAILURE() << "opened a device that has no driver";
    } catch (const host::FrontEndError& error) {
        EXPECT_EQ(std::string(error.what()), "cannot write " + device.string() + ": No such device or address");
    }
    // A failed open must leave the node alone, just as a discarded output does.
    EXPECT_TRUE(output_testing::is_dead_device(device));
    EXPECT_EQ(names(), std::set<std::string>{"gone.bin"});
}

// A link into /proc names some process's descriptor (as /dev/stdin does):
// replacing it would take that name away, so it is refused and stays.
TEST_F(OutputFileTest, ALinkToAnOpenDescriptorIsNeverReplaced) {
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const fs::path link = folder_ / "out.bin";
    // The pipe's read end is open in this process, so the link really resolves, and to something
    // that is neither a plain file nor a device.
    const std::string target = "/proc/self/fd/" + std::to_string(pipe_ends[0]);
    fs::create_symlink(target, link);
    try {
        OutputFile file(link);
        ADD_FAILURE() << "wrote " << file.working_path();
    } catch (const host::FrontEndError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "cannot write " + link.string() + ": it names an open descriptor, not a file or a device");
    }
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    // read_symlink gives the link's own text without following it, which proves that the same link
    // is still there.
    EXPECT_EQ(fs::read_symlink(link), target);
    EXPECT_EQ(names(), std::set<std::string>{"out.bin"});
}

// The working file is locked for as long as it is open, so that a later run
// can tell it from one a killed run left.
TEST_F(OutputFileTest, TheWorkingFileIsLockedUntilItIsDone) {
    OutputFile file(folder_ / "out.bin");
    // flock ties a lock to one opening of a file, so a second open conflicts even within the same
    // process. LOCK_NB makes the attempt fail at once instead of waiting forever.
    const int other = ::open(file.working_path().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0) << "another open file of it can take the lock";
    file.write(std::string("whole"));
    file.commit();
    ::close(other);
}

// Working files that earlier runs left beside the name: only ours (the
// pattern, a plain file, a lock no one holds) go when a new one is made.
TEST_F(OutputFileTest, ANewOutputRemovesOnlyTheWorkingFilesNoOneHolds) {
    const fs::path target = folder_ / "out.bin";
    put(folder_ / "out.bin.aB3xY9.partial", "killed");
    put(folder_ / "out.bin.Held01.partial", "running");
    // This descriptor plays the part of a run still at work. It stays open until after the commit,
    // since closing it would drop the lock and make the file a leftover.
    const int held = ::open((folder_ / "out.bin.Held01.partial").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    put(folder_ / "precious", "precious");
    fs::create_symlink(folder_ / "precious", folder_ / "out.bin.Link01.partial");
    // Each name misses the pattern in one way: three characters, seven, a hyphen, another final
    // name, a cut ending, no dot before the six.
    const std::set<std::string> not_ours = {"out.bin.abc.partial", "out.bin.abcdefg.partial", "out.bin.ab-def.partial",
                                            "other.bin.aB3xY9.partial", "out.bin.aB3xY9.part", "out.binaB3xY9.partial"};
    for (const std::string& name : not_ours) put(folder_ / name, "mine");

    OutputFile file(target);
    file.write(std::string("new"));
    file.commit();
    ::close(held);

    // Of all the planted names only "out.bin.aB3xY9.partial" is absent here: it fits the pattern,
    // is a plain file and has no lock on it.
    std::set<std::string> expected = not_ours;
    expected.insert({"out.bin", "out.bin.Held01.partial", "out.bin.Link01.partial", "precious"});
    EXPECT_EQ(names(), expected);
    EXPECT_EQ(read(folder_ / "precious"), "precious");
    EXPECT_EQ(read(folder_ / "out.bin.Held01.partial"), "running");
}

TEST(WorkingNames, AreTheFinalNameADotSixLettersAndPartial) {
    const struct {
        const char* name;
        const char* final_name;  // "" when it is no working name
    } cases[] = {
        {"show.gif.aB3xY9.partial", "show.gif"},
        {"frames.csv.000000.partial", "frames.csv"},
        {"000123.png.zzzzzz.partial", "000123.png"},
        {"a.ZZZZZZ.partial", "a"},
        {".aB3xY9.partial", ""},
        {"show.gif.aB3xY.partial", ""},
        {"show.gif.aB3xY99.partial", ""},
        {"show.gif.aB_xY9.partial", ""},
        {"show.gifaB3xY9.partial", ""},
        {"show.gif.aB3xY9.partia", ""},
        {"show.gif.partial", ""},
        {"show.gif", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(host::final_name_of_working(c.name), c.final_name);
        // Fitting the pattern is not enough, the final name must match too:
        // "frames.csv.000000.partial" yields "frames.csv", so it is no working name of "show.gif".
        EXPECT_EQ(host::is_working_name(c.name, "show.gif"), std::string(c.final_name) == "show.gif");
    }
}

TEST_F(OutputFileTest, AnOutputOverItsInputIsRefusedByWhateverNameLeadsThere) {
    const fs::path input = folder_ / "in.png";
    put(input, "photo");
    put(folder_ / "other.png", "other");
    fs::create_symlink(input, folder_ / "link.png");
    fs::create_hard_link(input, folder_ / "hard.png");
    // The folder has to exist for "sub/../in.png" to lead back to the input.
    fs::create_directory(folder_ / "sub");
    const struct {
        fs::path output;
        bool refused;
    } cases[] = {
        {input, true},
        {folder_ / "sub" / ".." / "in.png", true},
        {folder_ / "link.png", true},
        {folder_ / "hard.png", true},
        {folder_ / "other.png", false},
        {folder_ / "new.png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output.string());
        // The first input does not exist. It must be passed over without ending the search, and
        // must not count as the same file as "new.png", which does not exist either.
        const std::string refusal = host::refuse_output_over_input(c.output, {folder_ / "missing.png", input});
        if (c.refused) {
            // The message gives both paths as they were passed in, so for "link.png" it names the
            // link as output and "in.png" as input.
            EXPECT_EQ(refusal, "cannot write " + c.output.string() + ": it is the input " + input.string() +
                                   " (name another output)");
        } else {
            EXPECT_EQ(refusal, "");
        }
    }
    EXPECT_EQ(read(input), "photo");
}

}  // namespace
