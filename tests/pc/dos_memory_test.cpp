#include <gtest/gtest.h>

#include "pc/dos_memory.h"

namespace {

TEST(DosMemory, BlocksComeFromTheBudget) {
    pc::DosMemory memory(128'640);
    std::uint8_t* a = memory.allocate(64'320);
    std::uint8_t* b = memory.allocate(64'320);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(memory.allocate(1), nullptr);
    memory.release(a);
    EXPECT_EQ(memory.in_use(), 64'320u);
    EXPECT_NE(memory.allocate(64'001), nullptr);
    EXPECT_EQ(memory.allocate(320), nullptr);
}

TEST(DosMemory, ReleasingNullOrAStrangerDoesNothing) {
    pc::DosMemory memory;
    std::uint8_t* a = memory.allocate(100);
    std::uint8_t stranger = 0;
    memory.release(nullptr);
    memory.release(&stranger);
    EXPECT_EQ(memory.block_count(), 1u);
    memory.release(a);
    memory.release(a);  // a second release of the same block is ignored
    EXPECT_EQ(memory.in_use(), 0u);
}

TEST(DosMemory, EveryBlockSpansASixteenBitWindowOfZeros) {
    pc::DosMemory memory;
    std::uint8_t* small = memory.allocate(257);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(memory.size_of(small), 257u);
    // Any 16-bit offset is inside the block's own storage (the sanitizer build
    // checks this), and the storage beyond the asked size reads as zero.
    for (std::uint32_t offset : {0u, 256u, 257u, 64'320u, 65'535u}) {
        EXPECT_EQ(small[static_cast<std::uint16_t>(offset)], 0) << offset;
        small[static_cast<std::uint16_t>(offset)] = 1;
    }
}

}  // namespace
