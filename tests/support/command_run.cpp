/*
 * Runs a program as a real child process and collects its exit status, signal and output.
 * Everything the child needs is built before the fork; the child then sets up its descriptors,
 * user and signals and becomes the program. Its output goes to two files beside the working
 * folder, which can be read while it runs and are deleted with the RunningCommand. The parent
 * learns of the end by polling, and ended_ records that the process has been reaped, after which
 * it must not be waited for again.
 */
#include "support/command_run.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/guest_run.h"

extern char** environ;

namespace testing_support {
namespace {

// A file that cannot be opened reads as an empty string.
std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Root passes file permissions by two capabilities. Dropping them from the
// bounding set before exec means the new program never gets them back.
bool drop_permission_override() {
    if (::geteuid() != 0) return true;  // an ordinary user has nothing to drop
    // Dropping from the bounding set needs privilege of its own; if either call is refused the
    // caller gives up.
    return ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) == 0 &&
           ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) == 0;
}

// The equals sign must follow the name directly: DISPLAY matches "DISPLAY=:0" but neither
// "DISPLAYS=1" nor "WAYLAND_DISPLAY=x".
bool names_variable(const std::string& entry, const std::string& name) {
    return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=';
}

// The test's environment without the user's desktop and without `left_out`,
// with `extra` over it.
std::vector<std::string> program_environment(const std::vector<std::string>& extra,
                                             const std::vector<std::string>& left_out) {
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (names_variable(entry, "DISPLAY") || names_variable(entry, "WAYLAND_DISPLAY")) continue;
        if (std::any_of(left_out.begin(), left_out.end(), [&](const std::string& name) { return names_variable(entry, name); }))
            continue;
        // An extra "HOME=/x" removes the inherited HOME, so the program does not get two entries
        // of one name.
        const bool replaced = std::any_of(extra.begin(), extra.end(), [&](const std::string& x) {
            return names_variable(entry, x.substr(0, x.find('=')));
        });
        if (!replaced) out.push_back(entry);
    }
    // Added after the filters, so a test can still set DISPLAY or a name it left out.
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
}

// The pointers lead into the strings themselves, so the vector must stay alive and unchanged until
// the exec. The closing null is how execve finds the end.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// In the child between fork and exec: only async-signal-safe calls, so
// everything it needs is made before the fork.
[[noreturn]] void exec_child(const char* program, char* const* argv, char* const* envp, const char* dir,
                             const char* out, const char* err, const CommandOptions& options) {
    // The files are opened before chdir, or a relative output path would land in the wrong folder.
    const int in_fd = ::open("/dev/null", O_RDONLY);
    const int out_fd = ::open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err_fd = ::open(err, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // 126 means the setup failed, 127 below that the exec did. _exit skips the exit handlers and
    // stdio buffers copied from the test process.
    if (in_fd < 0 || out_fd < 0 || err_fd < 0 || ::chdir(dir) != 0) ::_exit(126);
    ::dup2(in_fd, 0);
    ::dup2(out_fd, 1);
    ::dup2(err_fd, 2);
    if (options.standard_output == StandardOutput::closed) ::close(1);
    // With the read end closed, a write to this pipe raises SIGPIPE, or fails with EPIPE if the
    // program ignores the signal.
    if (options.standard_output == StandardOutput::broken_pipe) {
        int ends[2];
        if (::pipe(ends) != 0) ::_exit(126);
        ::close(ends[0]);
        ::dup2(ends[1], 1);
        ::close(ends[1]);
    }
    // Must precede the change of user: once the process is no longer root,
    // drop_permission_override finds nothing to do.
    if (options.without_permission_override && !drop_permission_override()) ::_exit(126);
    if (options.as_user) {
        const auto id = static_cast<uid_t>(*options.as_user);
        // Groups go first, because after setuid to an ordinary user the process may no longer
        // change them. The user's number serves as the group's too.
        if (::setgroups(0, nullptr) != 0 || ::setgid(id) != 0 || ::setuid(id) != 0) ::_exit(126);
    }
    // The test's own signal dispositions and mask must not leak into the program.
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGHUP, SIG_DFL);
    ::signal(SIGPIPE, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // Runs last, so it sees the final user, descriptors and signals, and what it changes is what
    // the program inherits.
    if (options.before_exec) options.before_exec();
    ::execve(program, argv, envp);
    ::_exit(127);
}

// Output files beside the folder, named for this process and run so that
// two commands started in one folder keep theirs apart.
std::filesystem::path beside(const std::filesystem::path& dir, const char* suffix) {
    // Each call takes a number, so one command uses two, such as /tmp/t.42-1.out and
    // /tmp/t.42-2.err.
    static int runs = 0;
    return dir.string() + "." + std::to_string(::getpid()) + "-" + std::to_string(++runs) + suffix;
}

}  // namespace

// A name with a slash is taken as a path; a bare one means a program in the build folder.
std::filesystem::path program_path(const std::string& program) {
    if (program.find('/') != std::string::npos) return program;
    return std::filesystem::path(DROWSMERE_BINARY_DIR) / program;
}

std::optional<std::filesystem::path> installed_program(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (folder.empty()) continue;
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        // Folders pass the X_OK test as well, hence the second check.
        if (::access(candidate.c_str(), X_OK) == 0 && !std::filesystem::is_directory(candidate)) return candidate;
    }
    return std::nullopt;
}

RunningCommand::RunningCommand(const std::string& program, const std::filesystem::path& dir,
                               const std::vector<std::string>& arguments, const CommandOptions& options)
    : limit_(options.limit), out_(beside(dir, ".out")), err_(beside(dir, ".err")) {
    const std::string path = program_path(program).string();
    std::vector<std::string> argv_strings{path};
    argv_strings.insert(argv_strings.end(), arguments.begin(), arguments.end());
    std::vector<std::string> env_strings = program_environment(options.environment, options.without_variables);
    const std::vector<char*> argv = pointers(argv_strings), envp = pointers(env_strings);
    pid_ = ::fork();
    if (pid_ == 0)
        exec_child(path.c_str(), argv.data(), envp.data(), dir.c_str(), out_.c_str(), err_.c_str(), options);
    // A failed fork counts as already ended with a blank outcome, so wait() returns at once
    // instead of waiting for a process that never was.
    if (pid_ < 0) ended_ = CommandOutcome{};
}

RunningCommand::~RunningCommand() {
    if (running()) {
        ::kill(pid_, SIGKILL);
        ::kill(pid_, SIGCONT);  // a stopped process too
        ::waitpid(pid_, nullptr, 0);
    }
    // Errors are swallowed, since a destructor must not throw.
    std::error_code ignored;
    std::filesystem::remove(out_, ignored);
    std::filesystem::remove(err_, ignored);
}

// Only one of the two is set: exit(3) gives status 3, a kill by SIGKILL gives signal 9.
void RunningCommand::reap(int raw) {
    CommandOutcome o;
    if (WIFEXITED(raw)) o.status = WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) o.signal = WTERMSIG(raw);
    ended_ = o;
}

// Also reaps: waitpid returns 0 while the program runs and its pid once it has ended, which fills
// ended_.
bool RunningCommand::running() {
    if (ended_) return false;
    int raw = 0;
    if (::waitpid(pid_, &raw, WNOHANG) == pid_) reap(raw);
    return !ended_;
}

void RunningCommand::signal(int number) const {
    // After a failed fork pid_ is -1, and kill would take that as every process it may signal.
    if (pid_ > 0) ::kill(pid_, number);
}

std::string RunningCommand::out_so_far() const { return slurp(out_); }
std::string RunningCommand::err_so_far() const { return slurp(err_); }

CommandOutcome RunningCommand::wait() {
    // The limit counts from this call, not from the start of the program.
    const auto deadline = std::chrono::steady_clock::now() + limit_;
    bool timed_out = false;
    while (running()) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            ::kill(pid_, SIGCONT);
            int raw = 0;
            ::waitpid(pid_, &raw, 0);
            // Left blank so that the SIGKILL sent here is not reported as the program's own end;
            // timed_out tells the caller instead.
            ended_ = CommandOutcome{};
            timed_out = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    CommandOutcome o = *ended_;
    o.timed_out = timed_out;
    o.out = out_so_far();
    o.err = err_so_far();
    return o;
}

CommandOutcome run_command(const std::string& program, const std::filesystem::path& dir,
                           const std::vector<std::string>& arguments, const CommandOptions& options) {
    RunningCommand command(program, dir, arguments, options);
    // Called before wait(), so the time it takes is not counted against the limit.
    if (options.while_running && command.pid() > 0) options.while_running(command.pid());
    return command.wait();
}

// Tries it out: cat, run without the override, must fail on a file with no permissions. A missing
// cat, or a setup that ends with 126, gives false.
bool permissions_can_be_enforced() {
    TempDir dir;
    const std::filesystem::path file = dir.write("locked", {1});
    std::filesystem::permissions(file, std::filesystem::perms::none);
    // The capabilities only go at the next exec, so the probe is a program.
    CommandOptions options;
    options.without_permission_override = true;
    const auto cat = installed_program("cat");
    if (!cat) return false;
    return run_command(cat->string(), dir.path(), {file.string()}, options).status == 1;  // cat could not read it
}

// Splits at every comma and knows no quoting. "a,,b" gives three cells, but "a,b," only two, and
// an empty line gives a row without cells.
std::vector<std::vector<std::string>> read_csv(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::stringstream s(line);
        for (std::string cell; std::getline(s, cell, ',');) cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

}  // namespace testing_support
