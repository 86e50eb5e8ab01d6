#include <gtest/gtest.h>

#include <sys/stat.h>

#include "pc/dos_files.h"
#include "support/guest_run.h"

namespace {

using testing_support::TempDir;

TEST(DosFiles, ReadsBytesThenEndOfFile) {
    TempDir dir;
    dir.write("data.bin", {1, 2, 255});
    pc::DosFiles files(dir.path());
    const int handle = files.open("data.bin");
    ASSERT_GE(handle, 0);
    EXPECT_EQ(files.read_byte(handle), 1);
    EXPECT_EQ(files.read_byte(handle), 2);
    EXPECT_EQ(files.read_byte(handle), 255);
    EXPECT_EQ(files.read_byte(handle), -1);
    EXPECT_EQ(files.read_byte(handle), -1);
    files.close(handle);
    EXPECT_EQ(files.open_count(), 0u);
    EXPECT_EQ(files.read_byte(handle), -1);  // a closed handle reads nothing
}

TEST(DosFiles, AHandleClosedInTheMiddleOfItsFileReadsNothing) {
    TempDir dir;
    dir.write("data.bin", {1, 2, 3, 4});
    pc::DosFiles files(dir.path());
    const int handle = files.open("data.bin");
    EXPECT_EQ(files.read_byte(handle), 1);
    files.close(handle);
    EXPECT_EQ(files.read_byte(handle), -1);
}

TEST(DosFiles, FilesReadInTurnEachKeepTheirOwnPlace) {
    TempDir dir;
    dir.write("a.bin", {10, 11, 12});
    dir.write("b.bin", {20, 21, 22});
    pc::DosFiles files(dir.path());
    const int a = files.open("a.bin");
    const int b = files.open("b.bin");
    EXPECT_EQ(files.read_byte(a), 10);
    EXPECT_EQ(files.read_byte(a), 11);
    EXPECT_EQ(files.read_byte(b), 20);
    EXPECT_EQ(files.read_byte(a), 12);
    EXPECT_EQ(files.read_byte(b), 21);
    files.close(a);
    EXPECT_EQ(files.read_byte(a), -1);
    EXPECT_EQ(files.read_byte(b), 22);
    EXPECT_EQ(files.read_byte(b), -1);
}

TEST(DosFiles, ReadsAcrossItsBufferBoundary) {
    TempDir dir;
    std::vector<std::uint8_t> bytes(10'000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    dir.write("big.bin", bytes);
    pc::DosFiles files(dir.path());
    const int handle = files.open("big.bin");
    for (std::size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(files.read_byte(handle), bytes[i]) << i;
    EXPECT_EQ(files.read_byte(handle), -1);
}

TEST(DosFiles, OnlyReadableRegularFilesOpen) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "folder");
    ASSERT_EQ(::mkfifo((dir.path() / "pipe").c_str(), 0600), 0);
    pc::DosFiles files(dir.path());
    EXPECT_EQ(files.open("missing.dat"), -1);
    EXPECT_EQ(files.open("folder"), -1);
    EXPECT_EQ(files.open("pipe"), -1);  // and it did not block waiting for a writer
    EXPECT_EQ(files.open_count(), 0u);
}

TEST(DosFiles, SeekFromTheEnd) {
    TempDir dir;
    dir.write("data.bin", {10, 11, 12, 13, 14});
    pc::DosFiles files(dir.path());
    const int handle = files.open("data.bin");
    files.read_byte(handle);
    EXPECT_TRUE(files.seek_from_end(handle, -2));
    EXPECT_EQ(files.read_byte(handle), 13);
    EXPECT_TRUE(files.seek_from_end(handle, -5));
    EXPECT_EQ(files.read_byte(handle), 10);
    // Further back than the start: refused, and reading finds the end of file.
    EXPECT_FALSE(files.seek_from_end(handle, -6));
    EXPECT_EQ(files.read_byte(handle), -1);
}

}  // namespace
