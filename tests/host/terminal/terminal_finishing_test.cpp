// The terminal once the show has ended while its recording is still being
// written (the follower behind the show): what is typed meanwhile is neither
// echoed into the terminal nor left for the shell, and the recording comes
// out whole. The follower is held up by stopping it (SIGSTOP) from the start
// until the test lets it go on, however fast this machine is.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/command_run.h"
#include "support/guest_run.h"

namespace {

using namespace std::chrono_literals;
using testing_support::TempDir;

// Generous: nothing here may depend on how fast the machine is.
constexpr auto patience = 60s;

struct Pty {
    int master = -1, slave = -1;
    Pty() { (void)::openpty(&master, &slave, nullptr, nullptr, nullptr); }
    ~Pty() {
        if (master >= 0) ::close(master);
        if (slave >= 0) ::close(slave);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;
    bool opened() const { return master >= 0 && slave >= 0; }
};

// Appends what `fd` has now to `into`, waiting up to `wait` for it.
void take_from(int fd, std::string& into, std::chrono::milliseconds wait) {
    pollfd readable{fd, POLLIN, 0};
    if (::poll(&readable, 1, static_cast<int>(wait.count())) <= 0) return;
    char chunk[65536];
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n > 0) into.append(chunk, static_cast<std::size_t>(n));
}

// The process `parent` started: its follower.
pid_t child_of(pid_t parent) {
    std::ifstream children("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
    pid_t child = 0;
    return children >> child ? child : 0;
}

TEST(TerminalWhileFinishing, WhatIsTypedIsNeitherEchoedNorLeftForTheShellAndTheRecordingIsWhole) {
    TempDir folder;
    const auto reference_run = testing_support::run_command(
        "drowsmere", folder.path(), {"--dir", DROWSMERE_ASSETS_DIR, "--key-at", "0", "--record", "reference.gif"});
    ASSERT_EQ(reference_run.status, 1) << reference_run.err;
    const std::vector<std::uint8_t> reference_bytes = testing_support::read_file(folder.path() / "reference.gif");
    const std::string reference(reference_bytes.begin(), reference_bytes.end());

    Pty terminal;
    ASSERT_TRUE(terminal.opened());
    winsize size{};
    size.ws_col = 100;
    size.ws_row = 30;
    ::ioctl(terminal.slave, TIOCSWINSZ, &size);

    const std::string binary = testing_support::program_path("drowsmere").string();
    std::vector<std::string> words{binary, "--dir", DROWSMERE_ASSETS_DIR, "--terminal", "--key-at", "0", "--record", "shown.gif"};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::string path_variable = "PATH=/usr/bin:/bin", term_variable = "TERM=xterm-256color";
    std::vector<char*> envp{path_variable.data(), term_variable.data(), nullptr};
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The terminal the show is started from, as a shell gives it.
        ::setsid();
        ::ioctl(terminal.slave, TIOCSCTTY, 0);
        for (int fd = 0; fd < 3; ++fd) ::dup2(terminal.slave, fd);
        for (int fd : {terminal.master, terminal.slave}) ::close(fd);
        if (::chdir(folder.path().c_str()) != 0) ::_exit(126);
        ::execve(binary.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    struct Reaper {
        pid_t pid;
        ~Reaper() {
            if (pid <= 0) return;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    } reaper{child};
    std::string screen;
    const auto give_up = std::chrono::steady_clock::now() + patience;
    // The terminal is taken once the follower has made its outputs.
    constexpr std::string_view taken = "\x1b[?1049h";
    while (screen.find(taken) == std::string::npos && std::chrono::steady_clock::now() < give_up)
        take_from(terminal.master, screen, 10ms);
    ASSERT_NE(screen.find(taken), std::string::npos) << screen;
    const pid_t follower = child_of(child);
    if (follower == 0 && !std::filesystem::exists("/proc/self/task"))
        GTEST_SKIP() << "no /proc to find the follower in";
    ASSERT_GT(follower, 0);
    ASSERT_EQ(::kill(follower, SIGSTOP), 0);

    // The show has ended once the terminal is given back and the credits
    // written to it as text; the recording, its follower stopped, is behind.
    constexpr std::string_view given_back = "\x1b[?1049l";
    const auto credits_after_the_show = [&] {
        const std::size_t back = screen.find(given_back);
        return back != std::string::npos && screen.find("Not bad for 7 hours work ;)", back) != std::string::npos;
    };
    while (!credits_after_the_show() && std::chrono::steady_clock::now() < give_up)
        take_from(terminal.master, screen, 50ms);
    ASSERT_TRUE(credits_after_the_show()) << screen;
    for (const auto until = std::chrono::steady_clock::now() + 300ms; std::chrono::steady_clock::now() < until;)
        take_from(terminal.master, screen, 20ms);
    const std::size_t typed_at = screen.size();
    const std::string typed = "typed meanwhile\x1b\n";
    ASSERT_EQ(::write(terminal.master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    for (const auto until = std::chrono::steady_clock::now() + 300ms; std::chrono::steady_clock::now() < until;)
        take_from(terminal.master, screen, 20ms);
    int raw_status = 0;
    EXPECT_EQ(::waitpid(child, &raw_status, WNOHANG), 0) << "the program did not wait for its recording";

    // Let go on, the recording finishes and the program ends.
    ASSERT_EQ(::kill(follower, SIGCONT), 0);
    pid_t ended = 0;
    while (ended == 0 && std::chrono::steady_clock::now() < give_up) {
        take_from(terminal.master, screen, 10ms);
        ended = ::waitpid(child, &raw_status, WNOHANG);
    }
    ASSERT_EQ(ended, child) << "still running";
    reaper.pid = -1;
    const std::vector<std::uint8_t> recorded_bytes = testing_support::read_file(folder.path() / "shown.gif");
    const std::string recorded(recorded_bytes.begin(), recorded_bytes.end());
    EXPECT_TRUE(WIFEXITED(raw_status) && WEXITSTATUS(raw_status) == 1) << raw_status;
    EXPECT_TRUE(recorded == reference) << "the recording is " << recorded.size() << " bytes, the virtual clock's "
                                       << reference.size();
    const std::string after = screen.substr(typed_at);
    EXPECT_EQ(after.find("typed meanwhile"), std::string::npos) << "echoed: " << after;
    EXPECT_EQ(after.find("^["), std::string::npos) << "echoed: " << after;
    int waiting = -1;
    ASSERT_EQ(::ioctl(terminal.slave, FIONREAD, &waiting), 0);
    EXPECT_EQ(waiting, 0) << "what was typed is left for the shell";
}

}  // namespace
