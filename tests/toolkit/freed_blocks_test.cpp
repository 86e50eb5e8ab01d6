// The toolkit keeps its pointers when it frees a block, as DOS programs do:
// a call through a freed frame buffer or sprite still works on conventional
// memory (the sanitizer build would report any use of freed host memory).
#include <gtest/gtest.h>

#include "pc/machine.h"
#include "pc/platform.h"
#include "support/guest_run.h"
#include "toolkit/draw.h"
#include "toolkit/frame_buffer.h"
#include "toolkit/sprite.h"

using namespace drowsmere;

namespace {

using testing_support::GuestMachine;

TEST(FreedBlocks, ADrawThroughAFreedSpriteReadsConventionalMemory) {
    GuestMachine guest;
    const auto result = guest.run([&] {
        set_video_mode(0x13);
        Sprite s;
        sprite_init(&s, 100, 50, 0, 0, 0, 0);
        s.frames[0] = pc::dos_allocate(16 * 16 + 1);
        ASSERT_NE(s.frames[0], nullptr);
        for (int i = 0; i < 16 * 16; ++i) s.frames[0][i] = 33;
        const std::uint8_t* background = s.background;
        sprite_free(&s);
        ASSERT_EQ(guest.machine.memory().block_count(), 0u);

        // The freed blocks keep what they held: the frame draws as before,
        // and the background is saved into conventional memory.
        sprite_draw(&s);
        sprite_save_bg(&s);
        EXPECT_TRUE(guest.machine.memory().in_arena(s.frames[0]));
        EXPECT_TRUE(guest.machine.memory().in_arena(background));
        EXPECT_EQ(get_pixel(100, 50), 33);
        EXPECT_EQ(get_pixel(115, 65), 33);
        EXPECT_EQ(background[0], 33);
    });
    EXPECT_FALSE(result.exit_status);
}

TEST(FreedBlocks, APixelThroughAFreedDoubleBufferLandsWhereTheBlockWas) {
    GuestMachine guest;
    const auto result = guest.run([&] {
        ASSERT_TRUE(dbuf_alloc(200));
        std::uint8_t* const block = double_buffer.block;
        dbuf_free();
        ASSERT_EQ(double_buffer.block, block) << "the pointer is kept";
        dbuf_put_pixel(319, 199, 77);
        dbuf_put_pixel(-1, 0, 78);  // offset 65,535: past the block, still conventional memory
        EXPECT_EQ(block[199 * 320 + 319], 77);
        EXPECT_EQ(block[65'535], 78);
        EXPECT_TRUE(guest.machine.memory().in_arena(block + 65'535));
    });
    EXPECT_FALSE(result.exit_status);
}

}  // namespace
