/*
 * Keeps one status line on standard error up to date while a recording runs, and ends with a
 * summary of its size, length and time taken. reached() redraws the line at a limited rate, while
 * console() erases it before passing text to standard output and notes whether that text ended its
 * line, which decides if reached() may draw again. One mutex guards the shown and line-start flags
 * and the next redraw time. The formatting functions keep no state between calls.
 */
#include "host/capture/record_progress.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <system_error>

namespace host {
namespace {

constexpr auto quiet_start = std::chrono::seconds(1);
constexpr auto redraw_every = std::chrono::milliseconds(200);

// The lines here are appended into one string, piece by piece: gcc 12
// inlines the inserts at the front that `"..." + std::string` chains make
// into copies it wrongly takes for overlapping (-Wrestrict).
std::string with_thousands(std::uint64_t number) {
    const std::string digits = std::to_string(number);
    std::string grouped;
    grouped.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three: 1267 gets one
        // at i = 1, where 3 remain. Excluding i = 0 keeps 126700 from starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped.push_back(',');
        grouped.push_back(digits[i]);
    }
    return grouped;
}

std::string one_decimal(double value) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.1f", value);
    return text.data();
}

}  // namespace

std::string readable_size(std::uintmax_t bytes) {
    if (bytes < 1000) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    // In whole tenths, rounded once, so that 999,960 bytes is 1.0 MB and not 1000.0 kB.
    constexpr std::array<const char*, 5> units{"kB", "MB", "GB", "TB", "PB"};
    std::uintmax_t unit = 1000;
    for (std::size_t i = 0;; ++i, unit *= 1000) {
        // Adding half a tenth before dividing rounds to nearest: 40,649 bytes gives 40,699 / 100 =
        // 406, so 40.6 kB. For 999,960 the kB pass gives 10,000 tenths, too many, and the MB pass
        // gives 10. The last unit takes whatever is left, so the index stays inside the table.
        const std::uintmax_t tenths = (bytes + unit / 20) / (unit / 10);
        if (tenths < 10'000 || i + 1 == units.size())
            return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " " + units[i];
    }
}

std::string recording_summary(std::string_view program_name, std::string_view file, std::uintmax_t bytes,
                              pc::Time length, std::chrono::duration<double> took) {
    // Half a period is added so that the division rounds to the nearest whole retrace.
    const auto retraces =
        static_cast<std::uint64_t>((length + pc::timeline::frame_period / 2) / pc::timeline::frame_period);
    std::string line;
    line.reserve(program_name.size() + file.size() + 96);
    line.append(program_name).append(": recorded ").append(file).append(": ").append(readable_size(bytes));
    line.append(", ").append(one_decimal(pc::timeline::to_seconds(length))).append(" s (");
    line.append(with_thousands(retraces)).append(retraces == 1 ? " retrace" : " retraces");
    line.append(") in ").append(one_decimal(took.count())).append(" s");
    return line;
}

// next_ is computed from started_, so started_ must stay declared before it in the class.
RecordProgress::RecordProgress(std::string name, bool wanted, std::optional<pc::Time> length)
    : name_(std::move(name)),
      wanted_(wanted),
      length_(length),
      started_(Clock::now()),
      next_(started_ + quiet_start) {}

RecordProgress::~RecordProgress() { clear(); }

bool RecordProgress::stderr_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }

void RecordProgress::reached(pc::Time recorded) {
    if (!wanted_) return;
    const Clock::time_point now = Clock::now();
    std::lock_guard lock(mutex_);
    // A carriage return and erase would wipe out an unfinished line of the program's. next_ stays
    // put meanwhile, so the first call after the newline can draw.
    if (now < next_ || !at_line_start_) return;
    next_ = now + redraw_every;
    const double seconds = pc::timeline::to_seconds(recorded);
    // A zero length would be divided by, so it counts as unknown.
    if (length_ && *length_ > 0) {
        const double done = std::min(100.0, 100.0 * static_cast<double>(recorded) / static_cast<double>(*length_));
        std::fprintf(stderr, "\r--record: %s: %.1f of %.1f s recorded (%.0f%%)\033[K", name_.c_str(), seconds,
                     pc::timeline::to_seconds(*length_), done);
    } else {
        std::fprintf(stderr, "\r--record: %s: %.1f s of the show recorded\033[K", name_.c_str(), seconds);
    }
    std::fflush(stderr);
    shown_ = true;
}

void RecordProgress::clear() {
    std::lock_guard lock(mutex_);
    clear_locked();
}

// The caller holds mutex_, which is not recursive: calling clear() from console() or written()
// would deadlock.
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
    // Empty text leaves the cursor where it was, so the flag keeps its value.
    if (!text.empty()) at_line_start_ = text.back() == '\n';
}

void RecordProgress::written(std::string_view program_name, const std::filesystem::path& path, pc::Time length) {
    if (!wanted_) return;
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(path, error);
    // A device or a pipe has no size worth saying.
    if (error || !std::filesystem::is_regular_file(path, error)) return;
    const std::string line = recording_summary(program_name, path.string(), bytes, length, Clock::now() - started_);
    std::lock_guard lock(mutex_);
    clear_locked();
    // The program's own unfinished line on the same terminal keeps its end.
    const bool after_unfinished_line = !at_line_start_ && ::isatty(STDOUT_FILENO) == 1;
    std::fprintf(stderr, "%s%s\n", after_unfinished_line ? "\n" : "", line.c_str());
    std::fflush(stderr);
}

}  // namespace host
