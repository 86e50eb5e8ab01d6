// The text page's cursor as the front ends draw it: an underline in the last
// two scan lines of the cursor's cell, in that cell's foreground colour,
// lit for 16 retraces and dark for 16, and a change of picture when it blinks.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "monitor/frame_change.h"
#include "monitor/frame_image.h"
#include "pc/dac.h"
#include "pc/video_card.h"

namespace {

constexpr int cursor_column = 5, cursor_row = 3;
constexpr std::uint8_t cell_attribute = 0x1E;  // yellow (14) on blue (1)

// A page of blanks in light grey on black, but the cursor's cell, a blank in
// yellow on blue: the cursor must take that cell's colour, not the page's.
struct TextPage {
    std::array<std::uint8_t, pc::text_page_bytes> memory{};
    pc::Palette palette{};
    TextPage() {
        for (std::size_t i = 0; i < memory.size(); i += 2) memory[i] = ' ', memory[i + 1] = 0x07;
        memory[static_cast<std::size_t>(cursor_row * pc::text_columns + cursor_column) * 2 + 1] = cell_attribute;
    }
    pc::ScanOut at(std::uint64_t retrace, std::uint8_t mode = pc::mode_text_80x25) const {
        return {.retrace = retrace,
                .mode = mode,
                .memory = memory,
                .palette = &palette,
                .cursor_column = cursor_column,
                .cursor_row = cursor_row};
    }
};

// The cell's 16 rows as one character each: 'c' all 9 dots in the cursor's
// yellow, 'b' all in the cell's blue, '?' anything else.
std::string cell_rows(const host::IndexedImage& image, int column, int row) {
    std::string rows;
    for (int y = 0; y < 16; ++y) {
        bool all_cursor = true, all_blue = true;
        for (int x = 0; x < 9; ++x) {
            const std::uint8_t p = image.pixels[static_cast<std::size_t>((row * 16 + y) * image.width + column * 9 + x)];
            all_cursor = all_cursor && p == 14;
            all_blue = all_blue && p == 1;
        }
        rows += all_cursor ? 'c' : all_blue ? 'b' : '?';
    }
    return rows;
}

TEST(TextCursor, LitInTheLastTwoScanLinesForSixteenRetracesThenDarkForSixteen) {
    const TextPage page;
    const struct {
        std::uint64_t retrace;
        bool lit;
    } cases[] = {{0, true}, {15, true}, {16, false}, {31, false}, {32, true}, {47, true}, {48, false}, {1023, false}, {1024, true}};
    for (const auto& c : cases) {
        const host::IndexedImage image = host::frame_image(page.at(c.retrace));
        EXPECT_EQ(cell_rows(image, cursor_column, cursor_row), c.lit ? "bbbbbbbbbbbbbbcc" : "bbbbbbbbbbbbbbbb")
            << "retrace " << c.retrace;
    }
}

TEST(TextCursor, OnlyTheCursorsCellIsUnderlined) {
    const TextPage page;
    const host::IndexedImage lit = host::frame_image(page.at(0));
    const host::IndexedImage dark = host::frame_image(page.at(16));
    std::size_t differing = 0;
    for (std::size_t i = 0; i < lit.pixels.size(); ++i) differing += lit.pixels[i] != dark.pixels[i];
    EXPECT_EQ(differing, 2u * 9u) << "two scan lines of one 9-dot cell";
    // The cells beside it keep their own black background in rows 14-15.
    for (const int column : {cursor_column - 1, cursor_column + 1})
        for (int y = 14; y < 16; ++y)
            EXPECT_EQ(lit.pixels[static_cast<std::size_t>((cursor_row * 16 + y) * lit.width + column * 9)], 0) << column;
}

TEST(TextCursor, ACursorOffThePageDrawsNothing) {
    TextPage page;
    pc::ScanOut frame = page.at(0);
    frame.cursor_row = pc::text_rows;  // past the last row, as after a scroll that has not happened yet
    const host::IndexedImage image = host::frame_image(frame);
    ASSERT_EQ(image.pixels.size(), std::size_t{720} * 400);
    for (std::uint8_t p : image.pixels) ASSERT_TRUE(p == 0 || p == 1);
}

TEST(TextCursor, TheBlinkIsAChangeOfPictureInTextModeOnly) {
    const TextPage page;
    const struct {
        std::uint8_t mode;
        std::uint64_t from, to;
        bool changed;
    } cases[] = {
        {pc::mode_text_80x25, 15, 16, true},  {pc::mode_text_80x25, 16, 17, false}, {pc::mode_text_80x25, 31, 32, true},
        {pc::mode_text_80x25, 0, 15, false},  {pc::mode_text_80x25, 0, 32, false},  {pc::mode_320x200x256, 15, 16, false},
    };
    for (const auto& c : cases) {
        host::FrameChange change;
        ASSERT_TRUE(change.changed(page.at(c.from, c.mode)));
        EXPECT_EQ(change.changed(page.at(c.to, c.mode)), c.changed) << "mode " << int{c.mode} << " " << c.from << " to " << c.to;
    }
}

}  // namespace
