#pragma once
// A record of when each scan-out reached the window and when its picture was
// on screen, for measuring how closely the window keeps the VGA timeline.
// One CSV line a retrace: retrace,ideal_ms,arrival_ms,presented_ms,mode,unix_ms
// where the times are milliseconds since the machine's clock started (ideal:
// retrace n at n / 70.086 s), presented_ms is empty when the picture had not
// changed, and unix_ms is the wall-clock time of the present (or arrival).
// A last line "end,,<ms>,,,<unix_ms>" says when the program ended.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "pc/display.h"

namespace host {

class PacingLog {
public:
    using SteadyTime = std::chrono::steady_clock::time_point;

    // Throws FrontEndError when the file cannot be written.
    explicit PacingLog(const std::filesystem::path& path);
    ~PacingLog();
    PacingLog(const PacingLog&) = delete;
    PacingLog& operator=(const PacingLog&) = delete;

    void set_origin(SteadyTime origin) { origin_ = origin; }
    void record(const pc::ScanOut& frame, SteadyTime arrival, std::optional<SteadyTime> presented);
    void record_end(SteadyTime end);

private:
    double milliseconds_since_origin(SteadyTime t) const;
    static double unix_milliseconds(SteadyTime t);

    std::FILE* file_ = nullptr;
    SteadyTime origin_{};
};

}  // namespace host
