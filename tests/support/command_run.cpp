#include "support/command_run.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "support/guest_run.h"

namespace testing_support {
namespace {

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
    return ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) == 0 &&
           ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) == 0;
}

// In the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void exec_child(const std::string& program, const std::vector<std::string>& arguments,
                             const std::filesystem::path& dir, const std::filesystem::path& out,
                             const std::filesystem::path& err, const CommandOptions& options) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int in_fd = ::open("/dev/null", O_RDONLY);
    const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in_fd < 0 || out_fd < 0 || err_fd < 0 || ::chdir(dir.c_str()) != 0) ::_exit(126);
    ::dup2(in_fd, 0);
    ::dup2(out_fd, 1);
    ::dup2(err_fd, 2);
    if (options.standard_output == StandardOutput::closed) ::close(1);
    if (options.standard_output == StandardOutput::broken_pipe) {
        int ends[2];
        if (::pipe(ends) != 0) ::_exit(126);
        ::close(ends[0]);
        ::dup2(ends[1], 1);
        ::close(ends[1]);
    }
    if (options.without_permission_override && !drop_permission_override()) ::_exit(126);
    if (options.as_user) {
        const auto id = static_cast<uid_t>(*options.as_user);
        if (::setgroups(0, nullptr) != 0 || ::setgid(id) != 0 || ::setuid(id) != 0) ::_exit(126);
    }
    // The test's own signal dispositions must not leak into the program.
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGHUP, SIG_DFL);
    ::signal(SIGPIPE, SIG_DFL);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
}

}  // namespace

CommandOutcome run_command(const std::string& binary, const std::filesystem::path& dir,
                           const std::vector<std::string>& arguments, const CommandOptions& options) {
    const std::string program = std::string(DROWSMERE_BINARY_DIR) + "/" + binary;
    // Output goes beside the folder, not into it: the folder is the program's.
    const std::filesystem::path out = dir.string() + ".out", err = dir.string() + ".err";
    const pid_t pid = ::fork();
    if (pid == 0) exec_child(program, arguments, dir, out, err, options);

    CommandOutcome o;
    if (pid < 0) return o;
    if (options.while_running) options.while_running(pid);
    const auto deadline = std::chrono::steady_clock::now() + options.limit;
    int raw = 0;
    while (::waitpid(pid, &raw, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &raw, 0);
            o.timed_out = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!o.timed_out) {
        if (WIFEXITED(raw)) o.status = WEXITSTATUS(raw);
        if (WIFSIGNALED(raw)) o.signal = WTERMSIG(raw);
    }
    o.out = slurp(out);
    o.err = slurp(err);
    std::error_code ignored;
    std::filesystem::remove(out, ignored);
    std::filesystem::remove(err, ignored);
    return o;
}

bool permissions_can_be_enforced() {
    TempDir dir;
    const std::filesystem::path file = dir.write("locked", {1});
    std::filesystem::permissions(file, std::filesystem::perms::none);
    // The capabilities only go at the next exec, so the probe is a program.
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null_fd = ::open("/dev/null", O_WRONLY);
        ::dup2(null_fd, 1);
        ::dup2(null_fd, 2);
        if (!drop_permission_override()) ::_exit(2);
        ::execl("/bin/cat", "cat", file.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    return WIFEXITED(raw) && WEXITSTATUS(raw) == 1;  // cat could not read it
}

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
