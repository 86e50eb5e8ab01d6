/*
 * Drives OutputFile against a real folder and checks the result from outside, by looking at what
 * is on disk. A test makes an OutputFile for a target and writes to it, then either commits it or
 * lets it be destroyed; until commit() the data is kept under working_path(), beside the target.
 * The count from entries() gives away a leftover working file without the test having to know its
 * name. Refusals and failed writes are expected as FrontEndError.
 */
#include "host/base/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/base/front_end_error.h"
#include "support/scoped_tmpfs.h"

namespace {

using host::OutputFile;

namespace fs = std::filesystem;

class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests apart when several processes run them at
        // once.
        folder_ = fs::temp_directory_path() / ("output-file-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A killed run with the same process id may have left its folder behind, and a stray file
        // there would upset the counts from entries().
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    static std::string read(const fs::path& path) {
        // A file that cannot be opened reads as an empty string, so a missing target fails a
        // comparison with its expected text instead of throwing.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    // Every entry of the folder, to show what a run left behind.
    std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), {})); }

    fs::path folder_;
};

TEST_F(OutputFileTest, AppearsUnderItsNameOnlyWhenCommitted) {
    const fs::path target = folder_ / "out.bin";
    OutputFile file(target);
    file.write(std::string("whole"));
    EXPECT_FALSE(fs::exists(target));
    // A rename cannot cross file systems, so the working file has to be in the target's own
    // folder.
    EXPECT_EQ(file.working_path().parent_path(), folder_);
    file.commit();
    EXPECT_EQ(read(target), "whole");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(OutputFileTest, LeavesNothingWhenNotCommitted) {
    const fs::path target = folder_ / "out.bin";
    {
        // The inner scope destroys the file without a commit, and that alone has to remove what
        // was written.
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
        // Written anew each round, so damage done through one kind of link is not blamed on the
        // next.
        put(precious, "precious");
        const fs::path target = folder_ / "out.bin";
        c.make(precious, target);
        // Opening the target itself would change "precious" through either link, and would block
        // on the pipe, which has no reader. Replacing the name touches none of them.
        OutputFile file(target);
        file.write(std::string("new"));
        file.commit();
        EXPECT_EQ(read(precious), "precious");
        EXPECT_FALSE(fs::is_symlink(target));
        EXPECT_EQ(read(target), "new");
        // The next round's link or pipe cannot be created while the name is taken.
        fs::remove(target);
    }
}

TEST_F(OutputFileTest, AWorkingNameThatExistsIsNeverReused) {
    const fs::path target = folder_ / "out.bin";
    OutputFile first(target);
    // Both files are open at once for one target; sharing a working name would mix their contents.
    // The later commit simply replaces the earlier one.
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
        // The refusal is due from the constructor, before any write. Its message names the target
        // the caller gave, not the working path.
        try {
            OutputFile file(c.target);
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
    // entries() does not descend into folders, so the blocking folder and its content count as
    // one.
    fs::create_directory(target / "inside");
    EXPECT_THROW(file.commit(), host::FrontEndError);
    // Checked while the OutputFile is still alive: the failed commit itself must have removed the
    // working file, not the destructor.
    EXPECT_EQ(entries(), 1u);
}

TEST_F(OutputFileTest, AFullDiskIsSaidAsSuchAndLeavesNothing) {
    const fs::path disk_folder = folder_ / "disk";
    // Being a local, the disk is destroyed before TearDown, which could not remove a folder that
    // is still a mount point.
    const testing_support::ScopedTmpfs disk(disk_folder, "16k", false);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here (needs root)";
    const std::string block(64 * 1024, 'x');
    for (const bool buffered : {false, true}) {
        SCOPED_TRACE(buffered ? "through the stream" : "straight to the descriptor");
        const fs::path target = disk_folder / "out.bin";
        try {
            OutputFile file(target);
            // Asking for the stream first makes the write go through its buffer. The error may
            // then surface as late as commit(), so both calls are inside the try.
            if (buffered) file.stream();
            file.write(block);
            file.commit();
            ADD_FAILURE() << "64 KiB fitted on a 16 KiB disk";
        } catch (const host::FrontEndError& error) {
            EXPECT_EQ(std::string(error.what()), "cannot write " + target.string() + ": No space left on device");
        }
        EXPECT_TRUE(fs::is_empty(disk_folder));
    }
}

}  // namespace
