#include "host/capture/record_progress.h"

#include <unistd.h>

#include <cstdio>

namespace host {
namespace {

constexpr auto quiet_start = std::chrono::seconds(1);
constexpr auto redraw_every = std::chrono::milliseconds(200);

}  // namespace

RecordProgress::RecordProgress(std::string name, bool wanted)
    : name_(std::move(name)), wanted_(wanted), started_(Clock::now()), next_(started_ + quiet_start) {}

RecordProgress::~RecordProgress() { clear(); }

bool RecordProgress::stderr_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }

void RecordProgress::reached(pc::Time recorded) {
    if (!wanted_) return;
    const Clock::time_point now = Clock::now();
    std::lock_guard lock(mutex_);
    if (now < next_ || !at_line_start_) return;
    next_ = now + redraw_every;
    std::fprintf(stderr, "\r--record: %s: %.1f s of the show recorded\033[K", name_.c_str(),
                 pc::timeline::to_seconds(recorded));
    std::fflush(stderr);
    shown_ = true;
}

void RecordProgress::clear() {
    std::lock_guard lock(mutex_);
    clear_locked();
}

void RecordProgress::clear_locked() {
    if (!shown_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    shown_ = false;
}

void RecordProgress::console(std::string_view text) {
    std::lock_guard lock(mutex_);
    clear_locked();
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    if (!text.empty()) at_line_start_ = text.back() == '\n';
}

}  // namespace host
