// ./play's own messages: its help names its own options before passing on
// the program's, and a photo it cannot use is refused before anything is
// said about where frames would go.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/command_run.h"
#include "support/guest_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::CommandOutcome;
using testing_support::TempDir;

// ./play, playing the programs of this build, with no desktop and no terminal.
CommandOutcome play(const fs::path& dir, const std::vector<std::string>& arguments) {
    testing_support::CommandOptions options;
    options.environment = {std::string("DROWSMERE_BUILD=") + DROWSMERE_BINARY_DIR, "TMPDIR=" + dir.string()};
    const fs::path script = fs::path(DROWSMERE_ASSETS_DIR).parent_path() / "play";
    return testing_support::run_command(script.string(), dir, arguments, options);
}

TEST(PlayScript, HelpStartsWithItsOwnOptionsThenTheProgramsHelp) {
    TempDir dir;
    const CommandOutcome outcome = play(dir.path(), {"--help"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::size_t programs = outcome.out.find("Usage: drowsmere");
    ASSERT_NE(programs, std::string::npos) << "the program's own help follows";
    EXPECT_EQ(outcome.out.rfind("Usage: ./play", 0), 0u) << outcome.out.substr(0, 200);
    for (const char* own : {"--tour", "--picture", "--web", "--port", "--tone", "--fit", "--dither", "--no-dither"}) {
        const std::size_t at = outcome.out.find(own);
        EXPECT_LT(at, programs) << own << " is said before the program's options";
    }
    EXPECT_NE(outcome.out.find("--record FILE", programs), std::string::npos);
    EXPECT_TRUE(fs::is_empty(dir.path())) << "help plays nothing and writes nothing";
}

TEST(PlayScript, APhotoThatIsNotThereIsRefusedBeforeAnyWordOfFrames) {
    TempDir dir;
    const CommandOutcome outcome = play(dir.path(), {"--picture", "nothere.jpg"});
    EXPECT_NE(outcome.status, 0);
    EXPECT_NE(outcome.err.find("nothere.jpg"), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find("frames"), std::string::npos) << "nothing said of frames: " << outcome.err;
    EXPECT_TRUE(fs::is_empty(dir.path())) << "no folder of frames, no conversion folder left";
}

}  // namespace
