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
    // A line at a time, so that a watcher sees each present as it happens.
    file_.write(std::string(line));
}

void PacingLog::record_end(SteadyTime end) {
    char line[96];
    std::snprintf(line, sizeof line, "end,,%.3f,,,%.3f\n", show_milliseconds(end), unix_milliseconds(end));
    file_.write(std::string(line));
}

}  // namespace host
