// ./play --web --help: the web page's part of the script's help, and nothing
// built or served for asking.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/command_run.h"
#include "support/guest_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

TEST(PlayWebHelp, SaysTheWebOptionsAndBuildsNothing) {
    const fs::path script = fs::path(DROWSMERE_ASSETS_DIR).parent_path() / "play";
    // The last list gives a complete --port 8080 first, so help must still win after another
    // option.
    const std::vector<std::vector<std::string>> asked{
        {"--web", "--help"}, {"--web", "-h"}, {"--web", "--port", "8080", "--help"}};
    for (const auto& arguments : asked) {
        TempDir dir;
        testing_support::CommandOptions options;
        // The script's temporary folder is also its working folder, so the emptiness check below
        // catches files left by either route.
        options.environment = {"TMPDIR=" + dir.path().string()};
        const auto outcome = testing_support::run_command(script.string(), dir.path(), arguments, options);
        const std::string asked_as = arguments.back() + " after " + arguments.front();
        ASSERT_EQ(outcome.status, 0) << asked_as << ": " << outcome.err;
        // Searching back from position 0 can match only at the very start, so anything printed
        // ahead of the usage line fails.
        EXPECT_EQ(outcome.out.rfind("Usage: ./play --web [--port N]\n", 0), 0u) << asked_as << ": " << outcome.out;
        EXPECT_NE(outcome.out.find("--port N"), std::string::npos) << outcome.out;
        EXPECT_NE(outcome.out.find("Ctrl+C"), std::string::npos) << "says how it stops: " << outcome.out;
        EXPECT_EQ(outcome.out.find("Usage: drowsmere"), std::string::npos) << "the page takes none of the program's options";
        EXPECT_EQ(outcome.err, "") << asked_as << ": nothing is built";
        EXPECT_TRUE(fs::is_empty(dir.path()));
    }
}

TEST(PlayWebHelp, AnotherOptionIsStillRefused) {
    TempDir dir;
    const fs::path script = fs::path(DROWSMERE_ASSETS_DIR).parent_path() / "play";
    // --record comes with its file name, so the refusal is of the option itself, not of a missing
    // value.
    const auto outcome = testing_support::run_command(script.string(), dir.path(), {"--web", "--record", "x.gif"});
    EXPECT_EQ(outcome.status, 2);
    // The whole of standard error is compared, so a build message before the refusal or a second
    // line after it fails too.
    EXPECT_EQ(outcome.err, "play: --web takes no other option than --port N\n");
}

}  // namespace
