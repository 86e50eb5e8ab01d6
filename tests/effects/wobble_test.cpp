// The wobble: its fast frames against the reference model, its
// wrap-around reads, the phase rule across passes, pacing and the key.
#include <gtest/gtest.h>

#include <initializer_list>
#include <algorithm>
#include <random>

#include "effects/recorded_run.h"
#include "effects/reference_wobble.h"
#include "effects/sine_table.h"
#include "effects/wobble.h"
#include "pc/platform.h"
#include "pc/timeline.h"
#include "support/guest_run.h"
#include "toolkit/hardware.h"

using namespace drowsmere;
using namespace effects;

namespace {

using testing_support::reference_wobble;
using testing_support::reference_wobble_frame;
using testing_support::wobble_image;
using testing_support::wobble_window;

std::vector<std::uint8_t> noise(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(generator());
    return bytes;
}

// The value at 16-bit offset `offset` tells where it came from.
std::vector<std::uint8_t> offset_pattern() {
    std::vector<std::uint8_t> bytes(wobble_window);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + (i >> 8));
    return bytes;
}

class Wobble : public ::testing::Test {
protected:
    void SetUp() override { build_sine_table(); }
};

// How each way of calling a frame corresponds to the reference model's mode and phase.
struct FrameKind {
    const char* name;
    WobbleFormula formula;
    bool skip_first_pixel;
    std::uint8_t mode;
    std::uint8_t phase;  // the phase the reference model would start the frame with
};

constexpr FrameKind frame_kinds[] = {
    {"mode 0", WobbleFormula::rows, false, 0, 2},
    {"mode 0, phase wrapping", WobbleFormula::rows, true, 0, 8},
    {"mode 1, formula A", WobbleFormula::rows_columns_and_bend, false, 1, 2},
    {"mode 1, formula B", WobbleFormula::rows_and_columns, false, 1, 6},
    {"mode 1, phase wrapping", WobbleFormula::rows_columns_and_bend, true, 1, 8},
};

TEST_F(Wobble, EveryFrameMatchesTheReferenceModel) {
    const auto source = noise(wobble_window, 1);
    const auto before = noise(wobble_window, 2);
    for (const FrameKind& kind : frame_kinds) {
        for (std::uint16_t a = 0; a <= 350; a += 10) {
            auto fast = before;
            auto expected = before;
            wobble_frame(fast.data(), source.data(), a, kind.formula, kind.skip_first_pixel);
            std::uint8_t phase = kind.phase;
            reference_wobble_frame(expected.data(), source.data(), a, kind.mode, phase);
            ASSERT_EQ(fast, expected) << kind.name << ", a = " << a;
        }
    }
}

TEST_F(Wobble, ADestinationInsideTheSourceWindowReadsItsOwnEarlierWrites) {
    // Offset 0 is the window itself; offset 5,000 starts the image inside it.
    for (std::size_t offset : {std::size_t{0}, std::size_t{5000}}) {
        for (const FrameKind& kind : frame_kinds) {
            for (std::uint16_t a : std::initializer_list<std::uint16_t>{0, 90, 270}) {
                auto fast = noise(wobble_window + offset, 3);
                auto expected = fast;
                wobble_frame(fast.data() + offset, fast.data(), a, kind.formula, kind.skip_first_pixel);
                std::uint8_t phase = kind.phase;
                reference_wobble_frame(expected.data() + offset, expected.data(), a, kind.mode, phase);
                ASSERT_EQ(fast, expected) << kind.name << ", a = " << a << ", offset " << offset;
            }
        }
    }
}

TEST_F(Wobble, RowsShiftByTheSineOfTheirRow) {
    const auto source = offset_pattern();
    std::vector<std::uint8_t> frame(wobble_window);
    wobble_frame(frame.data(), source.data(), 0, WobbleFormula::rows, false);
    // S[0] = 0: row 0 is the source's row 0.
    EXPECT_TRUE(std::equal(frame.begin(), frame.begin() + 320, source.begin()));
    // S[90] = 127: row 90 starts 127 pixels in, and its last 127 pixels are
    // the first ones of row 91.
    for (int x = 0; x < 320; ++x) {
        const int from = x < 193 ? 90 * 320 + 127 + x : 91 * 320 + (x - 193);
        ASSERT_EQ(frame[90 * 320 + x], source[from]) << "x = " << x;
    }
}

TEST_F(Wobble, OffsetsBelowZeroWrapToTheTopOfTheWindow) {
    const auto source = offset_pattern();
    std::vector<std::uint8_t> frame(wobble_window);
    // y = 0, a = 270: S[270] = -127, so the first 127 pixels read offsets
    // 65,409 to 65,535 and pixel 127 reads offset 0.
    wobble_frame(frame.data(), source.data(), 270, WobbleFormula::rows, false);
    for (int x = 0; x < 127; ++x) ASSERT_EQ(frame[x], source[65409 + x]) << "x = " << x;
    EXPECT_EQ(frame[127], source[0]);
    EXPECT_EQ(frame[319], source[192]);
}

TEST_F(Wobble, TheFixedBendCancelsTheColumnWaveAtNinetyDegrees) {
    const auto source = noise(wobble_window, 4);
    std::vector<std::uint8_t> rows(wobble_window), bent(wobble_window), unbent(wobble_window);
    wobble_frame(rows.data(), source.data(), 0, WobbleFormula::rows, false);
    wobble_frame(bent.data(), source.data(), 0, WobbleFormula::rows_columns_and_bend, false);
    wobble_frame(unbent.data(), source.data(), 0, WobbleFormula::rows_and_columns, false);
    // At a = 0: column 0 has S[0] = S[180] = 0; column 90 has S[90] = 127 and
    // the bend S[270] = -127; column 180 without the bend has S[180] = 0. All
    // three are the row-only frame's columns.
    for (int y = 0; y < 200; ++y) {
        ASSERT_EQ(bent[y * 320], rows[y * 320]) << "y = " << y;
        ASSERT_EQ(bent[y * 320 + 90], rows[y * 320 + 90]) << "y = " << y;
        ASSERT_EQ(unbent[y * 320 + 180], rows[y * 320 + 180]) << "y = " << y;
    }
}

TEST_F(Wobble, TheBendTakesColumnNinetyFrom127RowsHigher) {
    // 320 x S[270] = -40,640: with the bend, column 90 shows what it would
    // show without it from a source moved 127 rows down (wrapping in 64 KiB).
    const auto source = noise(wobble_window, 5);
    std::vector<std::uint8_t> moved(wobble_window);
    for (std::size_t o = 0; o < wobble_window; ++o) moved[o] = source[static_cast<std::uint16_t>(o - 40640)];
    for (std::uint16_t a : std::initializer_list<std::uint16_t>{0, 40, 200, 350}) {
        std::vector<std::uint8_t> bent(wobble_window), unbent(wobble_window);
        wobble_frame(bent.data(), source.data(), a, WobbleFormula::rows_columns_and_bend, false);
        wobble_frame(unbent.data(), moved.data(), a, WobbleFormula::rows_and_columns, false);
        for (int y = 0; y < 200; ++y) ASSERT_EQ(bent[y * 320 + 90], unbent[y * 320 + 90]) << "a = " << a << ", y = " << y;
    }
}

struct Call {
    std::uint8_t mode;
    std::uint16_t passes;
};

// Runs wobble(screen, source) in mode 13h from the moment of boot and keeps
// every scan-out.
struct RecordedCall {
    testing_support::GuestResult result;
    std::vector<testing_support::RecordedFrame> frames;
    std::vector<std::uint8_t> screen_before;
};

RecordedCall record_call(const std::vector<std::uint8_t>& source_bytes, Call call,
                         pc::Time key_at = testing_support::no_key) {
    RecordedCall recorded;
    auto run = testing_support::run_recorded([&] {
        set_video_mode(0x13);
        // The source is a DOS block, addressed through its 64 KiB window.
        std::uint8_t* source = pc::dos_allocate(64320);
        std::copy(source_bytes.begin(), source_bytes.end(), source);
        std::fill_n(screen, wobble_image, std::uint8_t{0x5A});
        recorded.screen_before.assign(screen, screen + wobble_image);
        wobble(screen, source, call.passes, call.mode);
    }, key_at);
    recorded.result = run.result;
    recorded.frames = std::move(run.frames);
    return recorded;
}

TEST_F(Wobble, AWholeCallShowsEveryFrameAtItsOwnRetraceThroughThePhaseWrap) {
    const auto source = noise(wobble_window, 6);
    // Four passes: phases 2, 4, 6, then 8, which wraps at the first pixel of
    // the fourth pass.
    for (Call call : {Call{0, 4}, Call{1, 4}}) {
        const RecordedCall recorded = record_call(source, call);
        auto destination = recorded.screen_before;
        destination.resize(wobble_window);
        const auto expected = reference_wobble(destination.data(), source.data(), call.passes, call.mode);
        ASSERT_EQ(recorded.frames.size(), 144u) << "36 frames a pass, one retrace each";
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(recorded.frames[i].retrace, i + 1);
            ASSERT_EQ(recorded.frames[i].memory, expected[i]) << "mode " << int(call.mode) << ", frame " << i;
        }
        // The wrapping frame keeps pixel (0, 0) from the frame before and
        // draws pixel (1, 0) by formula A at a = 0.
        EXPECT_EQ(recorded.frames[108].memory[0], recorded.frames[107].memory[0]);
        const int d1 = call.mode == 0 ? 0 : 320 * sine_table[1] + 320 * sine_table[181];
        EXPECT_EQ(recorded.frames[108].memory[1], source[static_cast<std::uint16_t>(1 + d1)]);
        EXPECT_EQ(recorded.result.time_after, pc::timeline::retrace_start(144));
    }
}

TEST_F(Wobble, PassesThatRepeatAFormulaOntoABlockStillPresentEveryFrame) {
    // Passes 2 and 3 of mode 1 draw with the same formula from a source that
    // does not change; onto a block of its own, each of their frames must
    // still reach the screen through the present. A retrace shows the screen
    // before the frame's present, so it shows the frame before.
    const auto source_bytes = noise(wobble_window, 9);
    std::vector<std::uint8_t> final_screen;
    auto run = testing_support::run_recorded([&] {
        set_video_mode(0x13);
        // Whole windows, so that the source's reads stay clear of the
        // destination wherever the two blocks are placed.
        std::uint8_t* source = pc::dos_allocate(wobble_window);
        std::uint8_t* destination = pc::dos_allocate(wobble_window);
        std::copy(source_bytes.begin(), source_bytes.end(), source);
        std::fill_n(destination, 64320, std::uint8_t{0x33});
        wobble(destination, source, 3, 1);
        final_screen.assign(screen, screen + wobble_image);
    });
    auto source = source_bytes;
    std::vector<std::uint8_t> destination(wobble_window, 0x33);
    const auto expected = reference_wobble(destination.data(), source.data(), 3, 1);
    ASSERT_EQ(run.frames.size(), 108u);
    for (std::size_t i = 0; i + 1 < expected.size(); ++i)
        ASSERT_EQ(run.frames[i + 1].memory, expected[i]) << "frame " << i;
    EXPECT_EQ(final_screen, expected.back());
}

TEST_F(Wobble, AKeyWaitingBeforeTheCallWritesAndPresentsNothing) {
    const auto source = noise(wobble_window, 7);
    const RecordedCall recorded = record_call(source, {1, 3}, 0);
    EXPECT_TRUE(recorded.frames.empty()) << "no retrace was waited for";
    EXPECT_EQ(recorded.result.time_after, 0);
    EXPECT_TRUE(std::equal(recorded.screen_before.begin(), recorded.screen_before.end(), screen));
}

TEST_F(Wobble, AKeyDuringAPassEndsThatPassAndEveryLaterOne) {
    const auto source = noise(wobble_window, 8);
    // Frame k is drawn at retrace k - 1 and tests the key first, so a key
    // half a frame after retrace 10 lets frame 11 through and stops frame 12
    // and the whole second pass.
    const pc::Time key_at = pc::timeline::retrace_start(10) + pc::timeline::frame_period / 2;
    const RecordedCall recorded = record_call(source, {0, 2}, key_at);
    auto destination = recorded.screen_before;
    destination.resize(wobble_window);
    const auto expected = reference_wobble(destination.data(), source.data(), 1, 0);
    ASSERT_EQ(recorded.frames.size(), 11u);
    EXPECT_EQ(recorded.frames.back().memory, expected[10]);
    EXPECT_EQ(recorded.result.time_after, pc::timeline::retrace_start(11));
}

}  // namespace
