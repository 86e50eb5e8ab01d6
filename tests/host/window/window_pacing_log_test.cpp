// The pacing log keeps the lines of retraces that show nothing new until the
// next present, so that it costs no write a retrace: none may be lost or
// come out of order, a present is in the file as it happens, and nothing
// waits there for more than a tenth of a second.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/window/window_pacing_log.h"
#include "pc/hardware_numbers.h"
#include "support/guest_run.h"
#include "window_desktop.h"

namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

struct Line {
    std::string retrace;  // "end" for the last
    bool presented;
    friend bool operator==(const Line&, const Line&) = default;
};

void PrintTo(const Line& l, std::ostream* os) { *os << l.retrace << (l.presented ? " presented" : ""); }

// The lines written so far, under the log's working name or its own.
std::vector<Line> lines_in(const std::filesystem::path& path) {
    const window_testing::PacingLog log = window_testing::read_whole_pacing_log(path);
    std::vector<Line> lines;
    for (const window_testing::Retrace& r : log.retraces) lines.push_back({std::to_string(r.number), r.presented});
    if (log.end) lines.push_back({"end", false});
    return lines;
}

std::vector<Line> retraces(std::uint64_t from, std::uint64_t to, std::uint64_t presented) {
    std::vector<Line> lines;
    for (std::uint64_t n = from; n <= to; ++n) lines.push_back({std::to_string(n), n == presented});
    return lines;
}

TEST(PacingLog, APresentIsWrittenAsItHappensWithEveryRetraceBeforeItAndNothingWaitsLong) {
    testing_support::TempDir folder;
    const std::filesystem::path log_path = folder.path() / "pacing.csv";
    host::PacingLog log(log_path);
    const pc::Palette palette{};
    const Steady::time_point start = Steady::now();
    auto record = [&](std::uint64_t retrace, Steady::duration after, bool presented) {
        pc::ScanOut frame;
        frame.retrace = retrace;
        frame.mode = pc::mode_320x200x256;
        frame.palette = &palette;
        const Steady::time_point at = start + after;
        log.record(frame, at, presented ? std::optional(at) : std::nullopt);
    };

    for (std::uint64_t n = 1; n <= 4; ++n) record(n, n * 14ms, n == 4);
    EXPECT_EQ(lines_in(log_path), retraces(1, 4, 4)) << "the present, and every retrace before it, in order";
    for (std::uint64_t n = 5; n <= 6; ++n) record(n, n * 14ms, false);
    // A long wait with nothing new: its retraces reach the file within a tenth of a second.
    record(7, 4 * 14ms + 150ms, false);
    EXPECT_EQ(lines_in(log_path), retraces(1, 7, 4));
    record(8, 4 * 14ms + 164ms, false);
    log.record_end(start + 4 * 14ms + 170ms);
    log.commit();
    std::vector<Line> whole = retraces(1, 8, 4);
    whole.push_back({"end", false});
    EXPECT_EQ(lines_in(log_path), whole) << "nothing lost at the end";
}

}  // namespace
