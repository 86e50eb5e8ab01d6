// A command line that cannot run is answered with one line on standard error
// and status 2, before anything runs: no folder made, no file touched.
#include <gtest/gtest.h>

#include <set>

#include "support/command_run.h"
#include "support/guest_run.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> listing(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) names.insert(fs::relative(entry.path(), dir));
    return names;
}

TEST(CommandLineFaults, RefusedBeforeAnythingRuns) {
    const std::vector<std::vector<std::string>> refused = {
        {"--bogus"},
        {"-x"},
        {"eye.dat"},                                   // the program takes no arguments
        {"--frames", "f", "--tick-start", "65536"},    // a bad value after a good option
        {"--frames", "f", "--tick-start", "-1"},
        {"--frames", "f", "--tick-start="},
        {"--frames", "f", "--memory", "641"},
        {"--frames", "f", "--key-at", "-0.5"},
        {"--frames", "f", "--key-at", "inf"},
        {"--frames", "f", "--key-at"},                 // a value missing at the end
        {"--frames="},
        {"--frames", "f", "--dir", "no-such-folder"},  // options that parse but cannot run
        {"--frames", "f", "--dir", "eye.dat"},
        {"--frames", "f", "--dir="},
        {"--dir", "."},                                // nothing to show the program on
        {"--help", "--bogus"},
    };
    testing_support::TempDir dir;
    dir.write("eye.dat", {1, 2, 3});
    const auto before = listing(dir.path());
    for (const auto& arguments : refused) {
        std::string shown;
        for (const auto& a : arguments) shown += a + " ";
        SCOPED_TRACE(shown);
        const auto o = testing_support::run_command("drowsmere", dir.path(), arguments);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        EXPECT_EQ(o.err.rfind("drowsmere: ", 0), 0u) << o.err;
        EXPECT_EQ(listing(dir.path()), before) << "nothing was made or removed";
    }
}

}  // namespace
