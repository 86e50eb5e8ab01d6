// A file served from memory must read and seek exactly as the same bytes on disk.
#include <gtest/gtest.h>

#include "pc/dos_files.h"
#include "support/guest_run.h"

namespace {

using testing_support::TempDir;

// Reads everything, seeks back by each offset and reads to the end again,
// with a few reads at the end of file; the trace of results is what must agree.
std::vector<int> trace(pc::DosFiles& files, const std::vector<std::int64_t>& seeks) {
    std::vector<int> out;
    const int handle = files.open("f.bin");
    out.push_back(handle >= 0);
    auto drain = [&] {
        for (int b; (b = files.read_byte(handle)) >= 0;) out.push_back(b);
        out.push_back(files.read_byte(handle));
    };
    drain();
    for (std::int64_t offset : seeks) {
        out.push_back(files.seek_from_end(handle, offset));
        drain();
    }
    files.close(handle);
    out.push_back(static_cast<int>(files.open_count()));
    return out;
}

TEST(MemoryFiles, ReadAndSeekLikeTheSameBytesOnDisk) {
    const std::vector<std::int64_t> seeks = {-1, 0, 3, -768, -5000, -4096, -4097, -9000};
    for (const std::size_t size : {0u, 1u, 767u, 768u, 4096u, 4097u, 9000u}) {
        std::vector<std::uint8_t> bytes(size);
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
        TempDir dir;
        dir.write("f.bin", bytes);
        pc::DosFiles disk(dir.path());
        pc::DosFiles memory(dir.path() / "nothing-here");
        memory.mount_in_memory("f.bin", bytes);
        EXPECT_EQ(trace(memory, seeks), trace(disk, seeks)) << size << " bytes";
    }
}

TEST(MemoryFiles, MountedNameHidesTheFolderOnlyForThatName) {
    TempDir dir;
    dir.write("f.bin", {1, 2, 3});
    dir.write("other.bin", {4});
    pc::DosFiles files(dir.path());
    files.mount_in_memory("f.bin", {9});
    const int mounted = files.open("f.bin");
    EXPECT_EQ(files.read_byte(mounted), 9);
    EXPECT_EQ(files.read_byte(mounted), -1);
    const int other = files.open("other.bin");
    EXPECT_EQ(files.read_byte(other), 4);
}

}  // namespace
