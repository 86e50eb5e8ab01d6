// The drowsmere command as a user runs it.
#include <gtest/gtest.h>

#include <sstream>

#include "support/command_run.h"
#include "support/guest_run.h"
#include "support/whole_outputs.h"

namespace {

using testing_support::read_csv;
using testing_support::TempDir;

using Outcome = testing_support::CommandOutcome;

// The command in `dir`, its words split at spaces.
Outcome run_in(const std::filesystem::path& dir, const std::string& arguments) {
    std::vector<std::string> words;
    // Extraction with >> skips runs of whitespace, so "--key-at  0" still gives two words and an
    // empty string gives none. No argument passed this way can hold a space or be empty.
    std::istringstream split(arguments);
    for (std::string word; split >> word;) words.push_back(word);
    return testing_support::run_command("drowsmere", dir, words);
}

// The command in `dir`, with our own picture there as eye.dat.
Outcome run_with_picture(const TempDir& dir, const std::string& arguments) {
    // copy_file throws if the target already exists, so a test can call this only once for each
    // TempDir.
    std::filesystem::copy_file(std::filesystem::path(DROWSMERE_ASSETS_DIR) / "eye.dat", dir.path() / "eye.dat");
    return run_in(dir.path(), arguments);
}

TEST(DrowsmereCommand, PlaysTheShowIntoAFramesFolder) {
    TempDir dir;
    const Outcome o = run_with_picture(dir, "--frames frames");
    EXPECT_EQ(o.status, 1);
    // rfind with position 0 can match only at the very start, so this tests a prefix: the title
    // must be the first thing printed.
    EXPECT_EQ(o.out.rfind("Drowsmere v0.1\n", 0), 0u) << o.out;
    EXPECT_NE(o.out.find("Not bad for 7 hours work ;)\n"), std::string::npos);
    EXPECT_EQ(o.err, "");

    const auto rows = read_csv(dir.path() / "frames" / "frames.csv");
    // Row 0 is the header. At least one frame must follow it, or rows[1] below would read past the
    // end.
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"file", "retrace", "time_ms", "mode"}));
    EXPECT_EQ(rows[1][3], "13h") << "the show's frames come first";
    EXPECT_EQ(rows.back()[3], "03h") << "the credits in text mode end the record";
    // Starting from 0 with a strict comparison makes the first retrace at least 1 and rules out
    // two rows for the same retrace.
    std::uint64_t previous = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 4u);
        const std::uint64_t retrace = std::stoull(rows[i][1]);
        EXPECT_GT(retrace, previous);
        previous = retrace;
        EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / "frames" / rows[i][0])) << rows[i][0];
        // Retrace n begins at n * 359,200 / 25,175 ms.
        EXPECT_NEAR(std::stod(rows[i][2]), static_cast<double>(retrace) * 359'200.0 / 25'175.0, 0.001);
    }
    EXPECT_EQ(whole_outputs::working_files_in(dir.path() / "frames"), std::vector<std::filesystem::path>{});
}

TEST(DrowsmereCommand, AKeyBeforeTheShowLeavesThePictureOneRevealFrameAndTheCredits) {
    TempDir dir;
    const Outcome o = run_with_picture(dir, "--frames frames --key-at 0");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out.rfind("Drowsmere v0.1\n", 0), 0u) << o.out;
    const auto rows = read_csv(dir.path() / "frames" / "frames.csv");
    // The credits' 20-tick pause lasts about 78 retraces: the cursor blinks
    // at least 4 times, each a new frame on a multiple of 16 retraces.
    ASSERT_GE(rows.size(), 3u + 1u + 4u);
    // Rows 1 and 2 are the picture and the one reveal frame, so text mode begins at row 3.
    EXPECT_EQ(rows[1][3], "13h");
    EXPECT_EQ(rows[2][3], "13h");
    for (std::size_t i = 3; i < rows.size(); ++i) EXPECT_EQ(rows[i][3], "03h") << "row " << i;
    // Row 3 is where the credits first appear, which may be at any retrace, so the multiple of 16
    // is asked only from row 4 on. If row 3 were at retrace 37, row 4 would have to be at 48, a
    // gap of 11.
    for (std::size_t i = 4; i < rows.size(); ++i) {
        const std::uint64_t retrace = std::stoull(rows[i][1]), before = std::stoull(rows[i - 1][1]);
        EXPECT_EQ(retrace % 16, 0u) << "row " << i;
        // The subtraction is unsigned: a retrace lower than the one before wraps to a huge number
        // and fails here too.
        EXPECT_LE(retrace - before, 16u) << "row " << i;
    }
}

TEST(DrowsmereCommand, MissingPictureIsReportedOnStandardOutput) {
    TempDir dir;
    // The folder is left empty on purpose, hence run_in and not run_with_picture. Status 1 is also
    // what a full show returns, so only the exact output tells the two apart.
    const Outcome o = run_in(dir.path(), "--frames frames");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "eye.dat not found\n");
}

TEST(DrowsmereCommand, MemoryOptionReachesThePictureBlockFailure) {
    TempDir dir;
    const Outcome o = run_with_picture(dir, "--frames f --memory 188");
    // Status 2 sets this failure apart from a missing picture, and the empty output shows that not
    // even the title was printed.
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
}

TEST(DrowsmereCommand, HelpAndVersion) {
    TempDir dir;
    // Neither option needs eye.dat: both runs succeed in an empty folder.
    const Outcome help = run_in(dir.path(), "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--frames DIR"), std::string::npos);
    const Outcome version = run_in(dir.path(), "--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("drowsmere ", 0), 0u);
}

}  // namespace
