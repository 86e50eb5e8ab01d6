#pragma once
// The command on a pseudo-terminal of the test's own, the test its only
// reader: no desktop, nothing of the test's own environment but PATH and what
// the case names, and a time limit that only a hang reaches.
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include "support/command_run.h"
#include "support/guest_run.h"

namespace terminal_pty {

struct PtyRun {
    int status = -1;      // -1: ended by a signal, or killed at the limit
    std::string screen;   // all it wrote, standard output and error alike
};

struct PtySize {
    unsigned short columns = 100, rows = 30;
    unsigned short pixel_width = 0, pixel_height = 0;  // 0: the terminal does not say
};

inline PtyRun run_on_pty(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                         PtySize size = {}) {
    PtyRun result;
    testing_support::TempDir dir;
    const std::string binary = testing_support::program_path("drowsmere").string();
    std::vector<std::string> words{binary, "--dir", DROWSMERE_ASSETS_DIR};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables{"PATH=/usr/bin:/bin"};
    variables.insert(variables.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);

    winsize window{};
    window.ws_col = size.columns;
    window.ws_row = size.rows;
    window.ws_xpixel = size.pixel_width;
    window.ws_ypixel = size.pixel_height;
    int terminal = -1;
    const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, &window);
    if (pid < 0) return result;
    if (pid == 0) {
        if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
        ::execve(binary.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    char buffer[65536];
    while (std::chrono::steady_clock::now() < limit) {
        pollfd readable{terminal, POLLIN, 0};
        if (::poll(&readable, 1, 100) <= 0) continue;
        const ssize_t got = ::read(terminal, buffer, sizeof buffer);
        if (got <= 0) break;  // EIO once the command has closed its side
        result.screen.append(buffer, static_cast<std::size_t>(got));
    }
    ::kill(pid, SIGKILL);  // only a hang is still there
    ::close(terminal);
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

}  // namespace terminal_pty
