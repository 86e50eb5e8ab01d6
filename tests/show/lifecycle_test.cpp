// How the show starts and ends: each of its exit conditions and a normal run.
#include <gtest/gtest.h>

#include "pc/timeline.h"
#include "show/show.h"
#include "support/guest_run.h"
#include "support/pcx_fixture.h"

namespace {

using testing_support::GuestMachine;
using testing_support::TempDir;

// The normal run's output is compared with this whole text, so one changed space or line break
// fails it.
const std::string credits =
    "Drowsmere v0.1\n"
    "By Ostermin of Quillmarsh\n"
    "ostermin@quillmarsh.example.org\n"
    "http://quillmarsh.example.org/\n"
    "July 11, 1998\n\n"
    "Started and finished during an all-night lan party at Kestrans' house...\n"
    "Not bad for 7 hours work ;)\n";

// What one run leaves to check. The mode keeps its 0xFF if the show prints nothing, as when the
// picture's block cannot be allocated.
struct ShowRun {
    testing_support::GuestResult result;
    std::uint8_t mode_while_printing = 0xFF;  // the mode at the first console output
    std::uint32_t memory_in_use = 0;
};

// Runs the show once on a fresh machine in a temporary folder, with or without eye.dat, expecting
// the given exit status.
ShowRun run_show_with(std::uint32_t memory_kib, bool with_picture, int status) {
    TempDir dir;
    if (with_picture) dir.write("eye.dat", testing_support::standard_pcx().bytes);
    pc::MachineConfig config;
    config.current_directory = dir.path();
    // The sizes in bytes: 62 KiB is 63,488, short of one 64,320-byte buffer, while 63 KiB is
    // 64,512 and just holds it. 125 KiB is 128,000 against 128,640 for two, and 188 KiB is 192,512
    // against 192,641 for two and the picture.
    config.conventional_memory = memory_kib * 1024;
    GuestMachine guest(config);
    ShowRun run;
    guest.machine.set_console_sink([&](std::string_view text) {
        // The mode has to be read before the append: afterwards the output is no longer empty and
        // the first print would go unnoticed.
        if (guest.output.empty()) run.mode_while_printing = guest.machine.video().mode();
        guest.output.append(text);
    });
    run.result = guest.run([] { show::main(); }, testing_support::exits_with(status));
    run.memory_in_use = guest.machine.memory().in_use();
    return run;
}

TEST(ShowFailures, EachExitConditionHasItsMessageStatusAndMode) {
    struct Row {
        const char* condition;
        std::uint32_t memory_kib;
        bool picture;
        std::string output;
        // Handed to exits_with inside run_show_with, so the loop compares only the output and the
        // mode.
        int status;
        std::uint8_t mode_after;
    };
    // 62 KiB cannot hold one 64,320-byte frame buffer, 125 KiB not two,
    // 188 KiB not two and the 64,001-byte picture.
    const Row rows[] = {
        {"no double buffer", 62, true, "\nNot enough memory to create double buffer.", 1, 0x03},
        {"no scratch buffer", 63, true, "\nNot enough memory to create scratch double buffer.", 1, 0x03},
        {"no scratch buffer, nearly", 125, true, "\nNot enough memory to create scratch double buffer.", 1, 0x03},
        {"no picture file", 600, false, "eye.dat not found\n", 1, 0x03},
        {"no picture block", 188, true, "", 2, 0x13},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.condition);
        const ShowRun run = run_show_with(row.memory_kib, row.picture, row.status);
        EXPECT_EQ(run.result.output, row.output);
        EXPECT_EQ(run.result.mode_after, row.mode_after);
    }
}

// 100 KiB is 102,400 bytes: the first buffer fits and leaves 38,080, too few for the second.
// Nothing in use at the end means the first was given back.
TEST(ShowFailures, ScratchFailureReleasesTheDoubleBuffer) {
    EXPECT_EQ(run_show_with(100, true, 1).memory_in_use, 0u);
}

// The table above finds mode 03h after this same failure, so the switch to text mode has to follow
// the message.
TEST(ShowFailures, NotFoundIsPrintedWhileMode13hIsStillActive) {
    EXPECT_EQ(run_show_with(600, false, 1).mode_while_printing, 0x13);
}

// A normal end has the same status 1 as a missing picture; the output is what tells them apart.
TEST(ShowRun, NormalRunPrintsTheCreditsInTextModeAndExitsWithOne) {
    const ShowRun run = run_show_with(600, true, 1);
    EXPECT_EQ(run.result.output, credits);
    EXPECT_EQ(run.result.mode_after, 0x03);
    EXPECT_EQ(run.mode_while_printing, 0x03) << "the credits come after the switch to text mode";
    EXPECT_EQ(run.memory_in_use, 0u) << "both frame buffers were released";
}

TEST(ShowRun, CreditsStayOnTheTextScreenThroughATwentyTickPause) {
    TempDir dir;
    dir.write("eye.dat", testing_support::standard_pcx().bytes);
    pc::MachineConfig config;
    config.current_directory = dir.path();
    GuestMachine guest(config);
    testing_support::RecordingDisplay display;
    guest.machine.attach(display);
    // Negative means nothing printed yet; only the first output sets it.
    pc::Time printed_at = -1;
    guest.machine.set_console_sink([&](std::string_view) {
        if (printed_at < 0) printed_at = guest.machine.now();
    });
    const auto result = guest.run([] { show::main(); }, testing_support::exits_with(1));
    ASSERT_GE(printed_at, 0);
    // Whole ticks, rounded down, so the difference counts tick boundaries passed: printing at tick
    // 5.9 and ending at 25.0 gives 20.
    const auto ticks = [](pc::Time t) { return t / pc::timeline::tick_period; };
    EXPECT_EQ(ticks(result.time_after) - ticks(printed_at), 20);
    const auto& last = display.frames.back();
    EXPECT_EQ(last.mode, 0x03);
    // A text cell is two bytes, character then attribute, so the 14 characters of the title line
    // take 28. The \a is byte 7, the attribute for light gray on black.
    const std::string first_row(reinterpret_cast<const char*>(last.memory.data()), 28);
    EXPECT_EQ(first_row, std::string("D\ar\ao\aw\as\am\ae\ar\ae\a \av\a0\a.\a1\a", 28));
}

}  // namespace
