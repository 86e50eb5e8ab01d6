// Every command line the program must refuse, in one table: the option
// parser gives one line naming what is wrong, and the command answers with
// that line on standard error and status 2 before anything runs (no folder
// made, no file touched). Rows whose options parse but cannot run (a folder
// that is not there, nothing to show the program on) are refused by the
// command alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "host/app/options.h"
#include "support/command_run.h"
#include "support/guest_run.h"

namespace {

namespace fs = std::filesystem;

struct BadCommandLine {
    std::vector<std::string> arguments;
    std::string named;      // what the one line must name
    bool parses = false;    // refused only once the command looks at what the options ask for
};

const std::vector<BadCommandLine>& bad_command_lines() {
    static const std::vector<BadCommandLine> all = {
        // Options that do not exist, and words the program does not take.
        {{"--bogus"}, "--bogus"},
        {{"-x"}, "-x"},
        {{"--frame", "x"}, "--frame"},
        {{"stray"}, "stray"},
        {{"eye.dat"}, "eye.dat"},
        {{"--terminal=yes"}, "--terminal=yes"},
        {{"--help", "--bogus"}, "--bogus"},
        // A value missing, at the end or after '='.
        {{"--frames"}, "--frames"},
        {{"--frames="}, "--frames"},
        {{"--key-at"}, "--key-at"},
        {{"--record"}, "--record"},
        {{"--record="}, "--record"},
        {{"--terminal-graphics"}, "--terminal-graphics"},
        {{"--scale"}, "--scale"},
        {{"--pacing-log="}, "--pacing-log"},
        {{"--dir="}, "--dir"},
        {{"--tick-start="}, "--tick-start"},
        // Values out of range or of the wrong kind.
        {{"--key-at", "-1"}, "--key-at"},
        {{"--key-at", "-0.5"}, "--key-at"},
        {{"--key-at", "soon"}, "--key-at"},
        {{"--key-at", "nan"}, "--key-at"},
        {{"--key-at", "inf"}, "--key-at"},
        {{"--key-at", "1e999"}, "--key-at"},
        {{"--key-at", "1:spacebar"}, "spacebar"},
        {{"--key-at", "1:"}, "--key-at"},
        {{"--key-up-at"}, "--key-up-at"},
        {{"--key-up-at", "soon:esc"}, "--key-up-at"},
        {{"--key-up-at", "2:f11"}, "f11"},
        {{"--memory", "641"}, "--memory"},
        {{"--memory", "12k"}, "--memory"},
        {{"--memory", "lots"}, "--memory"},
        {{"--memory", "-5"}, "--memory"},
        {{"--tick-start", "65536"}, "--tick-start"},
        {{"--tick-start", "-1"}, "--tick-start"},
        {{"--scale", "0"}, "--scale"},
        {{"--scale", "17"}, "--scale"},
        {{"--scale", "2.5"}, "--scale"},
        {{"--scaling", "bilinear"}, "--scaling"},
        {{"--scaling", ""}, "--scaling"},
        {{"--terminal-graphics", "iterm"}, "--terminal-graphics"},
        {{"--record-format"}, "--record-format"},
        {{"--record", "a.gif", "--record-format", "avi"}, "--record-format"},
        {{"--record", "a.gif", "--record-format", ".gif"}, "--record-format"},
        {{"--record-format", "gif"}, "--record-format"},
        {{"--record", "a.gif", "--record-format", "mkv"}, "a.gif"},
        {{"--record", "-"}, "--record-format"},
        // Options that contradict each other.
        {{"--no-display", "--window"}, "--no-display"},
        {{"--fullscreen", "--no-display"}, "--no-display"},
        // Options that parse but cannot run.
        {{"--dir", "no-such-folder"}, "no-such-folder", true},
        {{"--dir", "eye.dat"}, "eye.dat", true},
        {{"--terminal", "--window"}, "--terminal", true},
        // Outputs that cannot be written as asked.
        {{"--pacing-log", "eye.dat"}, "it is the input eye.dat", true},
        {{"--record", "-", "--record-format", "gif", "--pacing-log", "-"}, "standard output", true},
        {{"--terminal", "--record", "-", "--record-format", "gif"}, "--terminal", true},
    };
    return all;
}

std::string shown(const std::vector<std::string>& arguments) { return testing::PrintToString(arguments); }

std::set<std::string> listing(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) names.insert(fs::relative(entry.path(), dir));
    return names;
}

TEST(BadCommandLine, TheParserNamesWhatIsWrongOnOneLine) {
    for (const BadCommandLine& bad : bad_command_lines()) {
        if (bad.parses) continue;
        SCOPED_TRACE(shown(bad.arguments));
        const auto r = host::parse_options(bad.arguments);
        EXPECT_NE(r.error.find(bad.named), std::string::npos) << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
    }
}

TEST(BadCommandLine, TheCommandRefusesItBeforeAnythingRuns) {
    testing_support::TempDir dir;
    dir.write("eye.dat", {1, 2, 3});
    const auto before = listing(dir.path());
    for (const BadCommandLine& bad : bad_command_lines()) {
        // After a good option that would make a folder, so that a refusal
        // that comes too late shows, and so that the row's own fault is the
        // only one (there is something to show the program on).
        std::vector<std::string> arguments = {"--frames", "made"};
        arguments.insert(arguments.end(), bad.arguments.begin(), bad.arguments.end());
        SCOPED_TRACE(shown(arguments));
        const auto o = testing_support::run_command("drowsmere", dir.path(), arguments);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        EXPECT_EQ(o.err.rfind("drowsmere: ", 0), 0u) << o.err;
        EXPECT_NE(o.err.find(bad.named), std::string::npos) << o.err;
        EXPECT_EQ(listing(dir.path()), before) << "nothing was made or removed";
    }
}

TEST(BadCommandLine, NothingToShowTheProgramOnIsRefusedTheSameWay) {
    // No front end named, no desktop (the runner passes none on) and standard
    // output a file: one line naming the ways to run it.
    testing_support::TempDir dir;
    const auto o = testing_support::run_command("drowsmere", dir.path(), {"--dir", DROWSMERE_ASSETS_DIR});
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "") << "nothing ran";
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_NE(o.err.find("--record"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("--frames"), std::string::npos) << o.err;
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
