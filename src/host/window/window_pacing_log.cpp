#include "host/window/window_pacing_log.h"

#include <cinttypes>
#include <cstdio>

namespace host {

PacingLog::PacingLog(const std::filesystem::path& path) : file_(path) {
    file_.write(std::string("retrace,ideal_ms,arrival_ms,presented_ms,mode,unix_ms\n"));
}

double PacingLog::show_milliseconds(SteadyTime t) const {
    if (clock_) return pc::timeline::to_milliseconds(clock_->show_time_at(t));
    return std::chrono::duration<double, std::milli>(t - made_).count();
}

// The wall-clock time of the same moment, for measuring from outside the process.
double PacingLog::unix_milliseconds(SteadyTime t) {
    const auto unix_time = std::chrono::system_clock::now() - (std::chrono::steady_clock::now() - t);
    return std::chrono::duration<double, std::milli>(unix_time.time_since_epoch()).count();
}

void PacingLog::record(const pc::ScanOut& frame, SteadyTime arrival, std::optional<SteadyTime> presented) {
    char line[160];
    int n = std::snprintf(line, sizeof line, "%" PRIu64 ",%.3f,%.3f,", frame.retrace, pc::timeline::to_milliseconds(frame.time),
                          show_milliseconds(arrival));
    if (presented) n += std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), "%.3f", show_milliseconds(*presented));
    std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), ",%02Xh,%.3f\n", frame.mode,
                  unix_milliseconds(presented.value_or(arrival)));
    held_ += line;
    // Written with each present, so that a watcher sees it as it happens;
    // the retraces in between, which show nothing new, wait for it (or for
    // a tenth of a second), so that the log costs no write a retrace. While
    // the clock is held, each step is written as it is taken.
    constexpr auto longest_held = std::chrono::milliseconds(100);
    if (presented || (clock_ && clock_->held()) || arrival - held_since_ >= longest_held) write_held(arrival);
}

void PacingLog::write_held() { write_held(std::chrono::steady_clock::now()); }

void PacingLog::write_held(SteadyTime now) {
    if (!held_.empty()) file_.write(held_);
    held_.clear();
    held_since_ = now;
}

void PacingLog::commit() {
    write_held();
    file_.commit();
}

void PacingLog::record_end(SteadyTime end) {
    char line[96];
    std::snprintf(line, sizeof line, "end,,%.3f,,,%.3f\n", show_milliseconds(end), unix_milliseconds(end));
    held_ += line;
    write_held(end);
}

}  // namespace host
