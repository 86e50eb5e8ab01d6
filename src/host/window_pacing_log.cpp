/*
 * Writes the pacing CSV through one stdio file: a header on opening, a row per recorded scan-out
 * and a closing row, each flushed at once. Times count from origin_ on the steady clock, so
 * set_origin has to come before the first row.
 */
#include "host/window_pacing_log.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>

#include "host/front_end_error.h"

namespace host {

PacingLog::PacingLog(const std::filesystem::path& path) : file_(std::fopen(path.c_str(), "w")) {
    if (!file_) throw FrontEndError("cannot write the pacing log " + path.string() + ": " + std::strerror(errno));
    std::fputs("retrace,ideal_ms,arrival_ms,presented_ms,mode,unix_ms\n", file_);
    std::fflush(file_);
}

// A failed open throws in the constructor, so file_ is not null here.
PacingLog::~PacingLog() { std::fclose(file_); }

double PacingLog::milliseconds_since_origin(SteadyTime t) const {
    return std::chrono::duration<double, std::milli>(t - origin_).count();
}

// The wall-clock time of the same moment, for measuring from outside the process.
double PacingLog::unix_milliseconds(SteadyTime t) {
    // Takes the age of t off the wall clock: a moment 3 ms ago becomes now minus 3 ms.
    const auto unix_time = std::chrono::system_clock::now() - (std::chrono::steady_clock::now() - t);
    return std::chrono::duration<double, std::milli>(unix_time.time_since_epoch()).count();
}

void PacingLog::record(const pc::ScanOut& frame, SteadyTime arrival, std::optional<SteadyTime> presented) {
    const double unix_ms = unix_milliseconds(presented.value_or(arrival));
    std::fprintf(file_, "%" PRIu64 ",%.3f,%.3f,", frame.retrace, pc::timeline::to_milliseconds(frame.time),
                 milliseconds_since_origin(arrival));
    // Without a present the field stays empty; the comma opening the next format keeps the columns
    // in place.
    if (presented) std::fprintf(file_, "%.3f", milliseconds_since_origin(*presented));
    std::fprintf(file_, ",%02Xh,%.3f\n", frame.mode, unix_ms);
    // Flushed a line at a time, so that a watcher sees each present as it happens.
    std::fflush(file_);
}

void PacingLog::record_end(SteadyTime end) {
    std::fprintf(file_, "end,,%.3f,,,%.3f\n", milliseconds_since_origin(end), unix_milliseconds(end));
    std::fflush(file_);
}

}  // namespace host
