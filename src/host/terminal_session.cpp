#include "host/terminal_session.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "host/front_end_error.h"

namespace host {
namespace {

std::atomic<bool> resized{false};

extern "C" void on_resize(int) { resized.store(true, std::memory_order_relaxed); }

// Alternate screen, cursor hidden, screen cleared.
constexpr std::string_view enter_sequence = "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J\x1b[H";
// Colours reset, cursor shown, main screen back.
constexpr std::string_view leave_sequence = "\x1b[0m\x1b[?25h\x1b[?1049l";

}  // namespace

TerminalSession::TerminalSession() {
    if (isatty(STDOUT_FILENO) != 1) throw FrontEndError("--terminal: standard output is not a terminal");
    if (isatty(STDIN_FILENO) == 1 && tcgetattr(STDIN_FILENO, &saved_) == 0) {
        termios keys = saved_;
        keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
        keys.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
        // Ctrl+C stays a signal, which ends the program through the usual path;
        // Ctrl+\ and Ctrl+Z would end or stop it with the terminal still ours.
        keys.c_cc[VQUIT] = _POSIX_VDISABLE;
        keys.c_cc[VSUSP] = _POSIX_VDISABLE;
        keys.c_cc[VMIN] = 1;
        keys.c_cc[VTIME] = 0;
        keys_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &keys) == 0;
    }
    struct sigaction action {};
    action.sa_handler = on_resize;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // wake a waiting poll
    sigaction(SIGWINCH, &action, &saved_winch_);
    active_ = true;
    write(enter_sequence);
}

TerminalSession::~TerminalSession() { restore(); }

void TerminalSession::restore() {
    if (!active_) return;
    active_ = false;
    write(leave_sequence);
    if (keys_) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
    keys_ = false;
    sigaction(SIGWINCH, &saved_winch_, nullptr);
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
