// A program made with drowsmere_add_program has the command line of every
// program on the virtual PC, and its own exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/command_run.h"
#include "support/guest_run.h"

namespace {

using testing_support::run_command;
using testing_support::TempDir;

const std::string assets = DROWSMERE_ASSETS_DIR;

// One run of the probe in a folder of its own. Statuses 6, 7, 9 and 1 are the probe's own endings:
// no key, a key, no buffer, no eye.dat. The rows with 0 and 2 end on the command line itself.
struct Row {
    const char* what;
    std::vector<std::string> arguments;
    int status;
    const char* output_has;    // in standard output, or null
    const char* file_made;     // in the run's folder, or null
};

TEST(ProgramCommandLine, EveryOptionReachesAProgramOfOurOwn) {
    // The arguments are chosen so that the status shows whether an option arrived. The probe looks
    // for a key over 70 retraces, about a second, so a key at 0.5 turns its 6 into 7.
    const Row rows[] = {
        {"one second of frames, no key", {"--frames", "f", "--dir", assets}, 6, nullptr, "f/frames.csv"},
        {"a key at half a second", {"--frames", "f", "--dir", assets, "--key-at", "0.5"}, 7, nullptr, "f/frames.csv"},
        {"a key before it starts", {"--frames", "f", "--dir", assets, "--key-at", "0"}, 7, nullptr, nullptr},
        {"too little memory for its buffer", {"--frames", "f", "--dir", assets, "--memory", "32"}, 9, nullptr, nullptr},
        {"a folder without its picture", {"--frames", "f"}, 1, "eye.dat not found", nullptr},
        {"a recording", {"--record", "r.gif", "--dir", assets}, 6, nullptr, "r.gif"},
        {"the real clock with nothing shown", {"--no-display", "--dir", assets, "--key-at", "0.2"}, 7, nullptr, nullptr},
        {"a tick count about to wrap", {"--frames", "f", "--dir", assets, "--tick-start", "65535"}, 6, nullptr, nullptr},
        {"its version", {"--version"}, 0, "probe-program 3.2.1\n", nullptr},
        {"the help", {"--help"}, 0, "--key-at SECONDS", nullptr},
        {"an option nobody has", {"--frames", "f", "--bogus"}, 2, nullptr, nullptr},
        {"a memory size out of range", {"--frames", "f", "--memory", "641"}, 2, nullptr, nullptr},
    };
    for (const Row& row : rows) {
        // A fresh folder for each row, so that f/frames.csv or r.gif can only have come from this
        // run.
        TempDir dir;
        const auto outcome = run_command("probe-program", dir.path(), row.arguments);
        EXPECT_EQ(outcome.status, row.status) << row.what << "\n" << outcome.err;
        if (row.output_has) {
            EXPECT_NE(outcome.out.find(row.output_has), std::string::npos) << row.what << ": " << outcome.out;
        }
        if (row.file_made) {
            EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / row.file_made)) << row.what;
        }
        if (row.status == 2) {
            EXPECT_NE(outcome.err.find("probe-program: "), std::string::npos) << row.what << ": " << outcome.err;
        }
    }
}

TEST(ProgramCommandLine, TheHelpNamesEveryFrontEndAndMachineOption) {
    TempDir dir;
    const auto outcome = run_command("probe-program", dir.path(), {"--help"});
    ASSERT_EQ(outcome.status, 0);
    // Each option is looked for by itself, so the help may change its order and wording freely.
    for (const char* option : {"--terminal", "--record", "--frames", "--window", "--scale", "--fullscreen", "--no-display",
                               "--dir", "--key-at", "--memory", "--tick-start", "--version"})
        EXPECT_NE(outcome.out.find(option), std::string::npos) << option;
}

TEST(ProgramCommandLine, ItsFramesAreTheRetracesItWaitedFor) {
    TempDir dir;
    const auto outcome = run_command("probe-program", dir.path(), {"--frames", "f", "--dir", assets});
    // Status 6 means the probe's loop ran through all 70 frames. After another ending the counts
    // below would mean nothing, so the test stops here.
    ASSERT_EQ(outcome.status, 6);
    // 70 waits, each followed by a present of a picture that differs from the
    // one before: one exported picture per retrace, whose numbers follow on.
    const auto rows = testing_support::read_csv(dir.path() / "f" / "frames.csv");
    // The first row holds the column names, so 71 rows are 70 pictures.
    ASSERT_GE(rows.size(), 71u);
    const std::size_t pictures = rows.size() - 1;
    EXPECT_GE(pictures, 70u);
    EXPECT_LE(pictures, 71u);
    // Starts at 2 because row 0 is the header and row 1 has no picture before it. Column 1 is the
    // retrace number: after a 5 there must come a 6.
    for (std::size_t i = 2; i < rows.size(); ++i)
        EXPECT_EQ(std::stoul(rows[i][1]), std::stoul(rows[i - 1][1]) + 1) << "row " << i;
}

}  // namespace
