#pragma once
// The one way tests run a program: the built commands as a user would run
// them, or a tool of the system (Xvfb, xdotool, ...), in a folder of the
// test's, without a shell in between so that the test can reach the process
// itself (signals, capabilities), and never on the user's desktop: DISPLAY
// and WAYLAND_DISPLAY are not passed on. A program that needs a desktop is
// given one of the test's own (support/virtual_desktop.h) in `environment`.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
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
    // Variables set for the program ("NAME=value"), over the test's own.
    std::vector<std::string> environment;
    // Variables of the test's own not passed on (by name), for a program
    // that must meet an environment without them.
    std::vector<std::string> without_variables;
    // Runs in the new process just before the program starts, for what only
    // the process can set for itself and its program keeps (a resource
    // limit, an ignored signal). Between fork and exec: async-signal-safe
    // calls only.
    void (*before_exec)() = nullptr;
};

// A program given by name alone (e.g. "drowsmere") is one of the build
// folder's; one given by a path is run as it is (see installed_program).
std::filesystem::path program_path(const std::string& program);
// A tool on the PATH, if there is one of that name.
std::optional<std::filesystem::path> installed_program(const std::string& name);

// A program started in `dir` with standard input empty and its output kept
// beside the folder (not in it: the folder is the program's). It is killed
// if still running when this goes.
class RunningCommand {
public:
    RunningCommand(const std::string& program, const std::filesystem::path& dir,
                   const std::vector<std::string>& arguments, const CommandOptions& options = {});
    ~RunningCommand();
    RunningCommand(const RunningCommand&) = delete;
    RunningCommand& operator=(const RunningCommand&) = delete;

    pid_t pid() const { return pid_; }
    bool running();
    void signal(int number) const;
    // What it has written to standard output or error so far.
    std::string out_so_far() const;
    std::string err_so_far() const;
    // Waits for the end, up to the options' limit (then kills it).
    CommandOutcome wait();

private:
    void reap(int raw);

    pid_t pid_ = -1;
    std::chrono::seconds limit_;
    std::filesystem::path out_, err_;
    std::optional<CommandOutcome> ended_;
};

// Runs a program to its end (see RunningCommand).
CommandOutcome run_command(const std::string& program, const std::filesystem::path& dir,
                           const std::vector<std::string>& arguments, const CommandOptions& options = {});

// Whether run_command's without_permission_override really keeps a process
// from reading a file of mode 000 on this machine.
bool permissions_can_be_enforced();

// Rows of a CSV file, cells split at commas.
std::vector<std::vector<std::string>> read_csv(const std::filesystem::path& path);

}  // namespace testing_support
