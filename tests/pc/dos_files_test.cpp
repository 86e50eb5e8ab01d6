/*
 * Reads files through pc::DosFiles by integer handle and checks which bytes come back and where
 * reading stops. A test first fills a temporary directory, then builds a DosFiles on it, opens
 * files by name and reads, seeks or closes. Single-byte reads, block reads and seeks all move one
 * place kept per handle, so the tests mix them freely. The value -1 serves twice: as the handle of
 * a refused open, and as the byte read at end of file or from a closed handle.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <span>
#include <vector>

#include "pc/dos_files.h"
#include "support/guest_run.h"

namespace {

using testing_support::TempDir;

TEST(DosFiles, ReadsBytesThenEndOfFile) {
    TempDir dir;
    // The 255 matters: squeezed into a signed char it would equal the -1 that marks end of file,
    // so read_byte has to return it as the int 255.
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
    // Three bytes are still unread here, so the -1 that follows can only come from the closed
    // handle, not from the end of the file.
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
    // The reads alternate so that a place or buffer shared by both handles would show: after 20
    // from b, a must go on at 12, and closing a must leave b at 22.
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
    // As 7 is odd, i * 7 cut to eight bits runs through 256 different values before repeating, so
    // a byte lost or given twice fails at the index where it happens.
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
    // A blocking open of a FIFO for reading waits for a writer, and none ever comes here, so a
    // wrong open would hang the test instead of failing it.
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
    // The offset counts from the end of the five bytes: -2 lands on index 3, which holds 13, and
    // -5 on index 0, the furthest back a seek may go.
    EXPECT_TRUE(files.seek_from_end(handle, -2));
    EXPECT_EQ(files.read_byte(handle), 13);
    EXPECT_TRUE(files.seek_from_end(handle, -5));
    EXPECT_EQ(files.read_byte(handle), 10);
    // Further back than the start: refused, and reading finds the end of file.
    EXPECT_FALSE(files.seek_from_end(handle, -6));
    EXPECT_EQ(files.read_byte(handle), -1);
}

// Reads of many bytes at once, mixed with single bytes, give the file's bytes
// in order whatever the sizes asked, on disk and from memory alike: short only
// at the end, nothing after it until a seek, nothing for a closed handle.
TEST(DosFiles, ReadsOfManyBytesGiveWhatByteReadsWould) {
    std::vector<std::uint8_t> bytes(10'000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + 5);
    TempDir dir;
    dir.write("big.bin", bytes);
    pc::DosFiles disk(dir.path());
    // This directory does not exist, so the bytes can only come from the mounted copy.
    pc::DosFiles memory(dir.path() / "nothing-here");
    memory.mount_in_memory("big.bin", bytes);
    for (pc::DosFiles* files : {&disk, &memory}) {
        const int handle = files->open("big.bin");
        ASSERT_GE(handle, 0);
        std::vector<std::uint8_t> got;
        std::vector<std::uint8_t> part(5000);
        // With the single byte after each block, these sizes take 9,097 + 6 = 9,103 bytes, leaving
        // 897 for the 5,000-byte request below to come back short. The size 0 must move nothing.
        for (const std::size_t size : {1u, 0u, 3u, 4092u, 1u, 5000u}) {
            ASSERT_EQ(files->read(handle, std::span(part).first(size)), size);
            got.insert(got.end(), part.begin(), part.begin() + static_cast<std::ptrdiff_t>(size));
            got.push_back(static_cast<std::uint8_t>(files->read_byte(handle)));
        }
        EXPECT_EQ(files->read(handle, part), bytes.size() - got.size()) << "short at the end";
        got.insert(got.end(), part.begin(), part.begin() + static_cast<std::ptrdiff_t>(bytes.size() - got.size()));
        EXPECT_EQ(got, bytes);
        EXPECT_EQ(files->read(handle, part), 0u);
        EXPECT_EQ(files->read_byte(handle), -1);
        // The seek must also work from the end-of-file state. Two of the last three bytes are
        // asked for, so this read is full, not short.
        ASSERT_TRUE(files->seek_from_end(handle, -3));
        ASSERT_EQ(files->read(handle, std::span(part).first(2)), 2u);
        EXPECT_EQ(part[0], bytes[bytes.size() - 3]);
        EXPECT_EQ(part[1], bytes[bytes.size() - 2]);
        files->close(handle);
        EXPECT_EQ(files->read(handle, part), 0u);
    }
}

}  // namespace
