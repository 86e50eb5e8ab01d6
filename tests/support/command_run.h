#pragma once
// Runs a built command as a user would, in a folder of the test's, and
// reports how it ended, without a shell in between so that the test can
// reach the process itself (signals, capabilities).
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testing_support {

struct CommandOutcome {
    int status = -1;         // the exit status, or -1 when ended by a signal or the time limit
    int signal = 0;          // the signal that ended it, if one did
    bool timed_out = false;  // still running at the limit (a hang), and killed
    std::string out, err;
};

// Where the command's standard output goes.
enum class StandardOutput {
    captured,     // a file, read back into CommandOutcome::out
    closed,       // no descriptor 1 at all, as after `>&-`
    broken_pipe,  // a pipe whose reader has already gone, as after `| true`
};

struct CommandOptions {
    // Runs without the power to read or write past file permissions, as an
    // ordinary user would, even when the tests run as root.
    bool without_permission_override = false;
    // Runs as this user and group id (from root only), an account of no one's
    // made for the test: the program is then an ordinary user's.
    std::optional<unsigned> as_user;
    StandardOutput standard_output = StandardOutput::captured;
    // Called with the running process's id; the run is then awaited.
    std::function<void(pid_t)> while_running;
    // A hang guard only: a correct run ends long before it.
    std::chrono::seconds limit{120};
};

// `binary` is a name in the build folder (e.g. "drowsmere").
CommandOutcome run_command(const std::string& binary, const std::filesystem::path& dir,
                           const std::vector<std::string>& arguments, const CommandOptions& options = {});

// Whether run_command's without_permission_override really keeps a process
// from reading a file of mode 000 on this machine.
bool permissions_can_be_enforced();

// Rows of a CSV file, cells split at commas.
std::vector<std::vector<std::string>> read_csv(const std::filesystem::path& path);

}  // namespace testing_support
