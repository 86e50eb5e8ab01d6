#pragma once
// A record of when each scan-out reached the window and when its picture was
// on screen, for measuring how closely the window keeps the VGA timeline.
// One CSV line a retrace: retrace,ideal_ms,arrival_ms,presented_ms,mode,unix_ms
// where the times are milliseconds on the show's clock (ideal: retrace n at
// n / 70.086 s; a pause stops that clock, so it leaves no gap here),
// presented_ms is empty when the picture had not changed, and unix_ms is the
// wall-clock time of the present (or arrival). A last line
// "end,,<ms>,,,<unix_ms>" says when the program ended.
//
// The log is a safe output file: written as FILE.XXXXXX.partial (each
// present's line as it happens, for a watcher, with the lines before it;
// straight to a device or standard output, "-")
// and renamed to FILE once the program has ended;
// removed when the program is stopped.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "host/base/output_file.h"
#include "pc/clock.h"
#include "pc/display.h"

namespace host {

class PacingLog {
public:
    using SteadyTime = std::chrono::steady_clock::time_point;

    // Throws FrontEndError when the file cannot be created.
    explicit PacingLog(const std::filesystem::path& path);

    // The clock whose time the log gives; without one, the steady clock since
    // the log was made.
    void set_clock(const pc::RealClock* clock) { clock_ = clock; }
    // These throw FrontEndError when a line cannot be written (a full disk).
    void record(const pc::ScanOut& frame, SteadyTime arrival, std::optional<SteadyTime> presented);
    void record_end(SteadyTime end);
    // Writes the lines of retraces that showed nothing new, which otherwise
    // wait for the next present: for a watcher of a paused show.
    void write_held();
    void commit();
    void discard() noexcept { file_.discard(); }

private:
    double show_milliseconds(SteadyTime t) const;
    static double unix_milliseconds(SteadyTime t);
    void write_held(SteadyTime now);

    OutputFile file_;
    std::string held_;  // lines not written yet
    SteadyTime held_since_ = std::chrono::steady_clock::now();
    const pc::RealClock* clock_ = nullptr;
    SteadyTime made_ = std::chrono::steady_clock::now();
};

}  // namespace host
