// Which front end the command picks when none is named, seen from outside.
// (Standard output a terminal: the tmux test.)
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "support/guest_run.h"

namespace {

struct Outcome {
    int status = -1;
    std::string out, err;
};

// The arguments go into the shell line unquoted, so "--terminal-graphics symbols" arrives as two
// words. Standard input is /dev/null and both outputs are files, so none of the three is a
// terminal.
Outcome run_with_output_to_a_file(const std::string& arguments) {
    testing_support::TempDir dir;
    const std::string command = "cd '" + dir.path().string() + "' && '" + DROWSMERE_BINARY_DIR + "/drowsmere' --dir '" +
                                DROWSMERE_ASSETS_DIR + "' " + arguments + " >out.txt 2>err.txt </dev/null";
    // std::system returns a wait status, not the exit code, so it has to be taken apart; the shell
    // passes on the command's own code as its last one.
    const int raw = std::system(command.c_str());
    Outcome o;
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    auto slurp = [&](const char* name) {
        std::ifstream in(dir.path() / name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    o.out = slurp("out.txt");
    o.err = slurp("err.txt");
    return o;
}

TEST(DefaultFrontEnd, WithNoDisplayAndNoTerminalOneLineNamesTheOptions) {
    const Outcome o = run_with_output_to_a_file("");
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "") << "nothing ran";
    // One newline in all means one finished line, so a second message or a usage text would fail
    // here.
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_NE(o.err.find("--record"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("--frames"), std::string::npos) << o.err;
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
