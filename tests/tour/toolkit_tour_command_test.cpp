// The toolkit-tour command, started the way a user starts it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/command_run.h"
#include "support/guest_run.h"

namespace {

using testing_support::TempDir;

testing_support::CommandOutcome tour_command(const std::filesystem::path& dir, const std::vector<std::string>& arguments) {
    return testing_support::run_command("toolkit-tour", dir, arguments);
}

// Each getline overwrites the previous line, so a final newline adds no empty result; a missing or
// empty file gives an empty string.
std::string last_line(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line, last;
    while (std::getline(in, line)) last = line;
    return last;
}

TEST(ToolkitTourCommand, ReadsTheSheetFromTheFolderItIsGiven) {
    TempDir dir;
    // The relative frames folder is created under the temporary folder, while the sheet comes from
    // the assets folder.
    const auto ended = tour_command(dir.path(), {"--frames", "frames", "--dir", DROWSMERE_ASSETS_DIR});
    EXPECT_EQ(ended.status, 0);
    EXPECT_EQ(ended.out, "That was the Drowsmere toolkit tour.\n");
    // file,retrace,time_ms,mode: the last frame is the closing line in text mode.
    const std::string last = last_line(dir.path() / "frames" / "frames.csv");
    // Without a comma, rfind gives npos and adding 1 wraps to 0, so an empty line fails this
    // comparison instead of throwing.
    EXPECT_EQ(last.substr(last.rfind(',') + 1), "03h") << last;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / "frames" / last.substr(0, last.find(','))));
}

TEST(ToolkitTourCommand, WithoutASheetItSaysSoAndEndsWithStatusOne) {
    TempDir dir;
    // With no --dir, nothing points the command at the assets, and its temporary folder holds no
    // sheet.
    const auto ended = tour_command(dir.path(), {"--frames", "frames"});
    EXPECT_EQ(ended.status, 1);
    EXPECT_EQ(ended.out, "sprites.pcx not found\n");
}

}  // namespace
