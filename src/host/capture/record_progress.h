#pragma once
// How far a recording on the virtual clock has got, on standard error, for
// the person waiting at a terminal: nothing for a recording that is done in
// about a second, nothing at all when standard error is not a terminal (a
// log file is not the place for a line redrawn five times a second). Where
// the run's length is known (a clip with an end) the line says it and how
// much of it is done.
//
// Once the file is written the same person gets one line that says what it
// holds and what it took. Off a terminal that line stays unsaid too: a script
// reads standard error for what went wrong, and the file can be asked its
// size.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "pc/timeline.h"

namespace host {

// "812 bytes", "40.6 kB", "4.7 MB": decimal units, one decimal, to the nearest.
std::string readable_size(std::uintmax_t bytes);

// "drowsmere: recorded show.mp4: 4.7 MB, 18.1 s (1,267 retraces) in 3.2 s".
std::string recording_summary(std::string_view program_name, std::string_view file, std::uintmax_t bytes,
                              pc::Time length, std::chrono::duration<double> took);

class RecordProgress {
public:
    // `name` is what the line calls the recording; `wanted` false keeps it
    // silent. `length`: how long the run will be, where that is known.
    RecordProgress(std::string name, bool wanted, std::optional<pc::Time> length = std::nullopt);
    ~RecordProgress();
    RecordProgress(const RecordProgress&) = delete;
    RecordProgress& operator=(const RecordProgress&) = delete;

    // The recording has reached `recorded` of the show's time.
    void reached(pc::Time recorded);
    // Takes the line off the screen again.
    void clear();
    // The program writes `text` on standard output, which may be the same
    // terminal: the line makes way for it, and comes back only once the
    // program's own line is complete.
    void console(std::string_view text);
    // The recording is written at `path`, `length` long: says so in one line.
    void written(std::string_view program_name, const std::filesystem::path& path, pc::Time length);

    bool wanted() const { return wanted_; }

    // A terminal on standard error.
    static bool stderr_is_terminal();

private:
    using Clock = std::chrono::steady_clock;
    void clear_locked();

    std::mutex mutex_;  // the encoder reports, the machine's thread writes output
    std::string name_;
    bool wanted_;
    std::optional<pc::Time> length_;
    bool shown_ = false;
    bool at_line_start_ = true;
    Clock::time_point started_;
    Clock::time_point next_;
};

}  // namespace host
