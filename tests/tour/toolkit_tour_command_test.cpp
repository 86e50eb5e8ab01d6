// The toolkit-tour command, started the way a user starts it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/guest_run.h"

namespace {

using testing_support::TempDir;

struct Ended {
    int status = -1;
    std::string out;
};

// Runs the command in `dir` with `arguments`, standard output to a file.
Ended tour_command(const std::filesystem::path& dir, const std::string& arguments) {
    const std::string command = "cd '" + dir.string() + "' && '" DROWSMERE_BINARY_DIR "/toolkit-tour' " + arguments +
                                " >stdout.txt 2>/dev/null </dev/null";
    const int raw = std::system(command.c_str());
    std::ifstream in(dir / "stdout.txt");
    std::stringstream text;
    text << in.rdbuf();
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text.str()};
}

std::string last_line(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line, last;
    while (std::getline(in, line)) last = line;
    return last;
}

TEST(ToolkitTourCommand, ReadsTheSheetFromTheFolderItIsGiven) {
    TempDir dir;
    const Ended ended = tour_command(dir.path(), "--frames frames --dir '" DROWSMERE_ASSETS_DIR "'");
    EXPECT_EQ(ended.status, 0);
    EXPECT_EQ(ended.out, "That was the Drowsmere toolkit tour.\n");
    // file,retrace,time_ms,mode: the last frame is the closing line in text mode.
    const std::string last = last_line(dir.path() / "frames" / "frames.csv");
    EXPECT_EQ(last.substr(last.rfind(',') + 1), "03h") << last;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / "frames" / last.substr(0, last.find(','))));
}

TEST(ToolkitTourCommand, WithoutASheetItSaysSoAndEndsWithStatusOne) {
    TempDir dir;
    const Ended ended = tour_command(dir.path(), "--frames frames");
    EXPECT_EQ(ended.status, 1);
    EXPECT_EQ(ended.out, "sprites.pcx not found\n");
}

}  // namespace
