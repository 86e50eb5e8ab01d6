#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "pc/dos_memory.h"

namespace {

constexpr std::uint32_t last_offset = 65'535;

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

TEST(DosMemory, AFreeStretchTooSmallForTheRequestIsNotJoinedToAnother) {
    // Three blocks fill the budget; freeing the outer two leaves 2 x 16 KiB
    // free, but in two pieces: 20 KiB fits in neither.
    pc::DosMemory memory(3 * 16'384);
    std::uint8_t* top = memory.allocate(16'384);
    std::uint8_t* middle = memory.allocate(16'384);
    std::uint8_t* bottom = memory.allocate(16'384);
    ASSERT_TRUE(top && middle && bottom);
    memory.release(top);
    memory.release(bottom);
    EXPECT_EQ(memory.in_use(), 16'384u);
    EXPECT_EQ(memory.allocate(20'480), nullptr);
    EXPECT_NE(memory.allocate(16'384), nullptr);
}

TEST(DosMemory, ReleasingNullOrAStrangerDoesNothing) {
    pc::DosMemory memory;
    std::uint8_t* a = memory.allocate(100);
    std::uint8_t stranger = 0;
    memory.release(nullptr);
    memory.release(&stranger);
    EXPECT_EQ(memory.block_count(), 1u);
    memory.release(a + 1);  // inside a block, but not one
    EXPECT_EQ(memory.block_count(), 1u);
    memory.release(a);
    memory.release(a);  // a second release of the same block is ignored
    EXPECT_EQ(memory.in_use(), 0u);
}

TEST(DosMemory, BlocksStartOnAParagraphAndEvenAnEmptyOneHasItsOwnAddress) {
    pc::DosMemory memory(4096);
    std::uint8_t* empty_a = memory.allocate(0);
    std::uint8_t* empty_b = memory.allocate(0);
    std::uint8_t* odd = memory.allocate(17);
    ASSERT_TRUE(empty_a && empty_b && odd);
    EXPECT_NE(empty_a, empty_b);
    for (const std::uint8_t* block : {empty_a, empty_b, odd})
        EXPECT_EQ((block - memory.arena().data()) % pc::paragraph_bytes, 0) << "block at " << (block - memory.arena().data());
    EXPECT_EQ(memory.block_count(), 3u);
}

// Whatever 16-bit offset a program computes from any block, on any layout,
// lands inside the arena (the sanitizer build checks each access).
TEST(DosMemory, EverySixteenBitOffsetOfEveryBlockIsInsideTheArena) {
    struct Layout {
        std::uint32_t budget;
        std::initializer_list<std::uint32_t> sizes;
    };
    for (const Layout& layout : {Layout{600 * 1024, {64'320, 64'320, 257, 257}}, Layout{64'000, {64'000}},
                                 Layout{1024, {1, 1000}}, Layout{0, {0}}}) {
        pc::DosMemory memory(layout.budget);
        for (std::uint32_t size : layout.sizes) {
            std::uint8_t* block = memory.allocate(size);
            if (!block) continue;  // a budget of 0 holds nothing
            for (std::uint32_t offset : {0u, size, 64'320u, last_offset}) {
                std::uint8_t* at = block + static_cast<std::uint16_t>(offset);
                EXPECT_TRUE(memory.in_arena(at)) << "budget " << layout.budget << ", block of " << size << ", offset " << offset;
                *at = static_cast<std::uint8_t>(*at + 1);
            }
        }
    }
}

TEST(DosMemory, TheFirstBlockSitsAtTheTopWithTheSpillWindowBehindIt) {
    pc::DosMemory memory(600 * 1024);
    std::uint8_t* first = memory.allocate(64'320);
    std::uint8_t* second = memory.allocate(64'320);
    ASSERT_TRUE(first && second);
    // Last fit: the first block ends at the budget's end, the next one just below it.
    EXPECT_EQ(first + 64'320, memory.arena().data() + memory.budget());
    EXPECT_EQ(second + 64'320, first);
    // Past the first block's end lies the spill window: zeros nobody owns.
    for (std::uint32_t offset = 64'320; offset <= last_offset; ++offset) ASSERT_EQ(first[offset], 0) << offset;
    // Past the second block's end lies the first block, as on the PC.
    first[0] = 0x5A;
    EXPECT_EQ(second[static_cast<std::uint16_t>(64'320)], 0x5A);
}

TEST(DosMemory, AReleasedBlockStaysConventionalMemoryAndIsHandedOutAgainAsZeros) {
    pc::DosMemory memory(600 * 1024);
    std::uint8_t* block = memory.allocate(257);
    ASSERT_NE(block, nullptr);
    block[0] = 7;
    memory.release(block);
    // A stale pointer still reaches the arena: reading and writing through it
    // is no use of freed host memory.
    EXPECT_TRUE(memory.in_arena(block));
    EXPECT_EQ(block[0], 7) << "DOS does not wipe a block it takes back";
    block[static_cast<std::uint16_t>(last_offset)] = 1;
    EXPECT_EQ(memory.size_of(block), 0u);

    std::uint8_t* again = memory.allocate(257);
    EXPECT_EQ(again, block) << "the top of the budget is free again";
    EXPECT_EQ(again[0], 0);
}

}  // namespace

// Every byte a program can reach from a block reads as zero until something is
// stored there, however the blocks reached down into the budget and whatever
// the host's memory held before. Checked against a copy of the arena kept
// by hand: blocks zero their own bytes, stores land where they are made.
TEST(DosMemory, WhatABlockCanReachIsZeroUntilStoredToWhateverTheLayout) {
    constexpr std::uint32_t budget = 200'000;
    // Leave host memory that was written all over, for the next arena to be carved from.
    for (int i = 0; i < 3; ++i) {
        pc::DosMemory used(budget);
        std::uint8_t* all = used.allocate(budget);
        ASSERT_NE(all, nullptr);
        for (std::uint32_t offset = 0; offset < budget + pc::block_window_bytes; ++offset) all[offset] = 0xEE;
    }
    pc::DosMemory memory(budget);
    std::vector<std::uint8_t> expected(budget + pc::block_window_bytes, 0);
    std::vector<std::uint8_t*> live;
    auto offset_of = [&](const std::uint8_t* p) { return static_cast<std::size_t>(p - memory.arena().data()); };
    auto take = [&](std::uint32_t bytes) {
        std::uint8_t* block = memory.allocate(bytes);
        ASSERT_NE(block, nullptr) << bytes;
        std::fill_n(expected.begin() + static_cast<std::ptrdiff_t>(offset_of(block)), bytes, std::uint8_t{0});
        live.push_back(block);
    };
    auto check_every_window = [&](const char* step) {
        for (const std::uint8_t* block : live)
            for (std::uint32_t offset = 0; offset <= last_offset; ++offset)
                ASSERT_EQ(block[offset], expected[offset_of(block) + offset]) << step << ", block at " << offset_of(block) << " + " << offset;
    };
    take(1000);
    take(64'000);
    check_every_window("two blocks");
    // Stray stores past each block's end: into the spill window and into the block above.
    for (std::uint8_t* block : live)
        for (std::uint32_t offset : {1000u, 64'000u, 64'100u, last_offset}) {
            block[offset] = 0x3C;
            expected[offset_of(block) + offset] = 0x3C;
        }
    take(17);
    take(100'000);  // far below, past memory no block has reached yet
    check_every_window("reaching down");
    memory.release(live[1]);
    live.erase(live.begin() + 1);
    take(30'000);  // back in the freed stretch
    check_every_window("a freed stretch reused");
}
