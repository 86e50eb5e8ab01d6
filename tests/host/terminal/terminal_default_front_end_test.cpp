// Which front end the command picks when none is named, seen from outside.
// (Standard output a terminal: the tmux test.)
#include <gtest/gtest.h>

#include <sstream>

#include "support/command_run.h"
#include "support/guest_run.h"

namespace {

using Outcome = testing_support::CommandOutcome;

// The command with our own assets as its folder and its output going to files
// (pipes, not a terminal), in a folder of its own, its words split at spaces.
Outcome run_with_output_to_a_file(const std::string& arguments) {
    testing_support::TempDir dir;
    std::vector<std::string> words{"--dir", DROWSMERE_ASSETS_DIR};
    std::istringstream split(arguments);
    for (std::string word; split >> word;) words.push_back(word);
    return testing_support::run_command("drowsmere", dir.path(), words);
}

TEST(DefaultFrontEnd, TheTerminalAskedForWithoutOneIsAFrontEndFailure) {
    for (const char* arguments : {"--terminal", "--terminal-graphics symbols"}) {
        const Outcome o = run_with_output_to_a_file(arguments);
        EXPECT_EQ(o.status, 3) << arguments;
        EXPECT_NE(o.err.find("standard output is not a terminal"), std::string::npos) << o.err;
        EXPECT_EQ(o.out, "") << arguments;
    }
}

}  // namespace
