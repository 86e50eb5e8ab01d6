#include "host/terminal/terminal_session.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "host/base/front_end_error.h"

namespace host {
namespace {

std::atomic<bool> resized{false};
std::atomic<bool> stop_asked{false};
std::atomic<bool> continued{false};

extern "C" void on_resize(int) { resized.store(true, std::memory_order_relaxed); }
extern "C" void on_stop(int) { stop_asked.store(true, std::memory_order_relaxed); }
extern "C" void on_continue(int) { continued.store(true, std::memory_order_relaxed); }

// Alternate screen, cursor hidden, screen cleared.
constexpr std::string_view enter_sequence = "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J\x1b[H";
// An escape sequence a cut picture left open is closed (string terminator),
// and its synchronized update ended, so that what follows is shown at once;
// then colours reset, cursor shown, main screen back.
constexpr std::string_view close_sequence = "\x1b\\\x1b[?2026l";
constexpr std::string_view leave_sequence = "\x1b[0m\x1b[?25h\x1b[?1049l";
// How long the restore may wait for a terminal that does not read.
constexpr auto restore_patience = std::chrono::milliseconds(500);

void install(int signal, void (*handler)(int), struct sigaction* saved) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a waiting poll wakes
    sigaction(signal, &action, saved);
}

bool in_foreground() { return tcgetpgrp(STDOUT_FILENO) == getpgrp(); }

// Changing the terminal from the background would stop the process
// (SIGTTOU); giving it back must never stop it, so the signal waits.
class NoBackgroundStop {
public:
    NoBackgroundStop() {
        sigset_t block;
        sigemptyset(&block);
        sigaddset(&block, SIGTTOU);
        sigprocmask(SIG_BLOCK, &block, &saved_);
    }
    ~NoBackgroundStop() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
    NoBackgroundStop(const NoBackgroundStop&) = delete;
    NoBackgroundStop& operator=(const NoBackgroundStop&) = delete;

private:
    sigset_t saved_{};
};

}  // namespace

TerminalSession::TerminalSession() {
    if (isatty(STDOUT_FILENO) != 1) throw FrontEndError("--terminal: standard output is not a terminal");
}

TerminalSession::~TerminalSession() {
    end();
    if (!quiet_) return;
    const NoBackgroundStop no_stop;
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    tcflush(STDIN_FILENO, TCIFLUSH);
}

void TerminalSession::quiet_typing() {
    if (active_ || quiet_ || !have_saved_ || !in_foreground()) return;
    const NoBackgroundStop no_stop;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
    quiet.c_cc[VMIN] = 1;
    quiet.c_cc[VTIME] = 0;
    quiet_ = tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0;
}

bool TerminalSession::drop_typed() {
    char typed[64];
    const ssize_t n = ::read(STDIN_FILENO, typed, sizeof typed);
    return n > 0 || (n < 0 && (errno == EINTR || errno == EAGAIN));
}

void TerminalSession::take() {
    if (active_) return;
    stop_asked.store(false);
    continued.store(false);
    install(SIGWINCH, on_resize, &saved_winch_);
    install(SIGTSTP, on_stop, &saved_stop_);
    install(SIGCONT, on_continue, &saved_continue_);
    active_ = true;
    // The settings given back, however often the terminal is taken: a shell
    // that restores a job's own settings on `fg` would hand ours over as its.
    have_saved_ = isatty(STDIN_FILENO) == 1 && tcgetattr(STDIN_FILENO, &saved_) == 0;
    hold();
}

void TerminalSession::hold() {
    keys_ = false;
    if (have_saved_) {
        termios keys = saved_;
        keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
        keys.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
        // Ctrl+C stays a signal, which ends the program through the usual path,
        // and Ctrl+Z stops it with the terminal given back; Ctrl+\ would end
        // it with the terminal still ours, so it is a key like any other.
        keys.c_cc[VQUIT] = _POSIX_VDISABLE;
        keys.c_cc[VMIN] = 1;
        keys.c_cc[VTIME] = 0;
        // At once: waiting for the output to drain would wait on the reader.
        keys_ = tcsetattr(STDIN_FILENO, TCSANOW, &keys) == 0;
        if (keys_) tcflush(STDIN_FILENO, TCIFLUSH);
    }
    holds_ = true;
    output_.queue(enter_sequence);
    output_.send_some();
}

void TerminalSession::give_back() {
    if (!holds_) return;
    holds_ = false;
    const NoBackgroundStop no_stop;
    if (keys_) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
        tcflush(STDIN_FILENO, TCIFLUSH);  // keys typed for the show are not the shell's
    }
    keys_ = false;
    output_.discard();
    const std::string restore = std::string(close_sequence) + before_leaving_ + std::string(leave_sequence);
    output_.write_within(restore, std::chrono::steady_clock::now() + restore_patience);
}

void TerminalSession::end() {
    if (!active_) return;
    give_back();
    active_ = false;
    sigaction(SIGWINCH, &saved_winch_, nullptr);
    sigaction(SIGTSTP, &saved_stop_, nullptr);
    sigaction(SIGCONT, &saved_continue_, nullptr);
}

bool TerminalSession::follow_job_control() {
    if (!active_) return false;
    if (stop_asked.exchange(false, std::memory_order_relaxed)) {
        give_back();
        // Stop as the signal's own action would, with the terminal as the shell left it.
        struct sigaction mine {};
        struct sigaction stop {};
        stop.sa_handler = SIG_DFL;
        sigemptyset(&stop.sa_mask);
        sigaction(SIGTSTP, &stop, &mine);
        sigset_t unblock;
        sigemptyset(&unblock);
        sigaddset(&unblock, SIGTSTP);
        sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
        raise(SIGTSTP);
        // Here again after SIGCONT, or at once where the stop was discarded
        // (a process group that no shell controls): take the terminal again either way.
        sigaction(SIGTSTP, &mine, nullptr);
        continued.store(true, std::memory_order_relaxed);
    }
    if (!continued.exchange(false, std::memory_order_relaxed)) return false;
    if (!in_foreground()) {
        // Put in the background: the shell has the terminal; wait for `fg`.
        give_back();
        return false;
    }
    // Stopped by a signal that cannot be caught, the shell may have set its
    // own line settings meanwhile: take the terminal again either way.
    if (holds_) give_back();
    hold();
    return true;
}

TerminalSize TerminalSession::size() const {
    TerminalSize size;
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        size.columns = ws.ws_col;
        size.rows = ws.ws_row;
        size.pixel_width = ws.ws_xpixel;
        size.pixel_height = ws.ws_ypixel;
    }
    return size;
}

bool TerminalSession::take_resize() { return resized.exchange(false, std::memory_order_relaxed); }

void TerminalSession::write(std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the terminal has gone; nothing left to show it to
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace host
