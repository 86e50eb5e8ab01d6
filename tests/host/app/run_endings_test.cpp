// Every way a run can end from outside: a signal, a standard output that is
// closed or whose reader has gone. Each ends with its status and at most one
// line, and the outputs are either whole or gone, working files and all.
//
// A row names its command line, how it is ended and what it must leave. To
// cover another ending (a front end's own), add a row, with its own runner if
// it needs a desktop.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "support/command_run.h"
#include "support/guest_run.h"
#include "support/whole_outputs.h"

namespace {

namespace fs = std::filesystem;
using testing_support::CommandOptions;
using testing_support::CommandOutcome;
using testing_support::StandardOutput;

// The run's folder: the show's picture and a folder for the recording.
struct RunFolder : testing_support::TempDir {
    RunFolder() {
        write("eye.dat", testing_support::read_file(fs::path(DROWSMERE_ASSETS_DIR) / "eye.dat"));
        fs::create_directory(path() / "rec");
    }
};

// Both outputs of the program's own, so that each ending is seen to leave both as it should.
const std::vector<std::string> both_outputs = {"--frames", "out", "--record", "rec/show.gif"};
// On the real clock the show takes its own time, and a signal lands mid-run.
const std::vector<std::string> both_outputs_in_real_time = {"--frames", "out", "--record", "rec/show.gif",
                                                            "--no-display"};
const std::string not_written = ", so rec/show.gif and the frames in out were not written";

using Runner = std::function<CommandOutcome(const fs::path& dir, const std::vector<std::string>& arguments,
                                            const CommandOptions& options)>;

CommandOutcome run_drowsmere(const fs::path& dir, const std::vector<std::string>& arguments,
                             const CommandOptions& options) {
    return testing_support::run_command("drowsmere", dir, arguments, options);
}

// True once the run has written its first picture: it is then well inside
// the show, its handlers in place.
bool wait_for_first_picture(const fs::path& frames) {
    for (int attempt = 0; attempt < 15'000; ++attempt) {
        std::error_code error;
        for (fs::directory_iterator it(frames, error), end; !error && it != end; it.increment(error))
            if (it->path().extension() == ".png") return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

struct Ending {
    const char* id;  // the test's name
    std::vector<std::string> arguments;
    StandardOutput standard_output;
    int signal;  // sent once the first picture is written; 0: none
    int status;
    std::string message;  // all of standard error
    bool outputs_whole;   // else nothing of theirs is left
    Runner run = run_drowsmere;
};

Ending stopped_by(const char* id, int signal, const char* name) {
    return {id, both_outputs_in_real_time, StandardOutput::captured, signal, 128 + signal,
            std::string("drowsmere: stopped by ") + name + not_written + "\n", false};
}

const Ending endings[] = {
    stopped_by("Interrupt", SIGINT, "SIGINT"),
    stopped_by("Terminate", SIGTERM, "SIGTERM"),
    stopped_by("HangUp", SIGHUP, "SIGHUP"),
    stopped_by("Quit", SIGQUIT, "SIGQUIT"),
    stopped_by("BrokenPipeSignal", SIGPIPE, "SIGPIPE"),
    stopped_by("User1", SIGUSR1, "SIGUSR1"),
    stopped_by("User2", SIGUSR2, "SIGUSR2"),
    stopped_by("Alarm", SIGALRM, "SIGALRM"),
    // The credits go nowhere; nothing else takes their place.
    {"ClosedStandardOutput", both_outputs, StandardOutput::closed, 0, 1, "", true},
    // The credits meet a pipe with no reader, as `drowsmere --record r.gif | true` does.
    {"BrokenPipe", both_outputs, StandardOutput::broken_pipe, 0, 128 + SIGPIPE,
     "drowsmere: stopped by SIGPIPE" + not_written + "\n", false},
};

void PrintTo(const Ending& e, std::ostream* out) { *out << e.id; }

class RunEndings : public ::testing::TestWithParam<Ending> {};

TEST_P(RunEndings, EndAsTheTableSays) {
    const Ending& e = GetParam();
    const RunFolder dir;
    CommandOptions options;
    options.standard_output = e.standard_output;
    bool reached = true;
    if (e.signal != 0) {
        options.while_running = [&](pid_t pid) {
            reached = wait_for_first_picture(dir.path() / "out");
            ::kill(pid, e.signal);
        };
    }
    const CommandOutcome o = e.run(dir.path(), e.arguments, options);
    ASSERT_TRUE(reached) << "the run never wrote its first picture";
    ASSERT_FALSE(o.timed_out) << "the run did not end";
    EXPECT_EQ(o.signal, 0) << "ended by the signal itself, with nothing cleaned up";
    EXPECT_EQ(o.status, e.status) << o.err;
    EXPECT_EQ(o.err, e.message);
    if (e.standard_output != StandardOutput::captured) {
        EXPECT_EQ(o.out, "");
    }

    const fs::path index = dir.path() / "out" / "frames.csv", gif = dir.path() / "rec" / "show.gif";
    if (e.outputs_whole) {
        EXPECT_TRUE(whole_outputs::is_whole_index(index)) << "every row a picture's, the credits in none";
        EXPECT_TRUE(whole_outputs::is_whole_gif(gif));
    } else {
        EXPECT_TRUE(fs::is_empty(dir.path() / "out")) << "no picture, index or working file";
        EXPECT_TRUE(fs::is_empty(dir.path() / "rec")) << "no recording or working file";
    }
}

INSTANTIATE_TEST_SUITE_P(EachEnding, RunEndings, ::testing::ValuesIn(endings),
                         [](const auto& row) { return std::string(row.param.id); });

}  // namespace
