#include "host/terminal/terminal_output.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <limits>

namespace host {
namespace {

// The same terminal as standard output, opened anew: its own file
// description, so O_NONBLOCK stays ours. -1 when it cannot be opened.
int open_own_description() {
    struct stat out {};
    if (fstat(STDOUT_FILENO, &out) != 0 || !S_ISCHR(out.st_mode)) return -1;
    std::array<char, 256> name{};
    const char* candidates[] = {nullptr, "/proc/self/fd/1"};
    if (ttyname_r(STDOUT_FILENO, name.data(), name.size()) == 0) candidates[0] = name.data();
    for (const char* path : candidates) {
        if (!path) continue;
        const int fd = ::open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened {};
        if (fstat(fd, &opened) == 0 && opened.st_rdev == out.st_rdev) return fd;
        ::close(fd);
    }
    return -1;
}

// Where no description of our own can be had, writes to standard output go
// in pieces no larger than what a terminal that reports itself writable
// takes at once (the kernel wakes writers when 256 bytes are free).
constexpr std::size_t shared_piece = 256;

}  // namespace

TerminalOutput::TerminalOutput() {
    fd_ = open_own_description();
    own_ = fd_ >= 0;
    if (!own_) fd_ = STDOUT_FILENO;
}

TerminalOutput::~TerminalOutput() {
    if (own_) ::close(fd_);
}

void TerminalOutput::queue(std::string_view bytes) {
    if (idle()) {
        queued_.clear();
        sent_ = 0;
    }
    queued_.append(bytes);
}

bool TerminalOutput::write_now(std::string_view& bytes) {
    while (!bytes.empty()) {
        std::size_t piece = bytes.size();
        if (!own_) {
            pollfd out{fd_, POLLOUT, 0};
            if (poll(&out, 1, 0) <= 0 || !(out.revents & POLLOUT)) return true;
            piece = std::min(piece, shared_piece);
        }
        const ssize_t n = ::write(fd_, bytes.data(), piece);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool TerminalOutput::send_some() {
    std::string_view rest = std::string_view(queued_).substr(sent_);
    const std::size_t before = rest.size();
    const bool alive = write_now(rest);
    sent_ += before - rest.size();
    if (!alive) {
        queued_.clear();
        sent_ = 0;
    }
    return alive;
}

void TerminalOutput::discard() {
    queued_.clear();
    sent_ = 0;
    // What the terminal has not read yet need not be read: a reader that
    // stalls must not hold up what comes next.
    tcflush(fd_, TCOFLUSH);
}

bool TerminalOutput::write_within(std::string_view bytes, Deadline deadline) {
    for (;;) {
        if (!write_now(bytes)) return false;
        if (bytes.empty()) return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return false;
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
        pollfd out{fd_, POLLOUT, 0};
        poll(&out, 1, static_cast<int>(std::min<long long>(wait, std::numeric_limits<int>::max())));
    }
}

}  // namespace host
