#pragma once
// How far a recording on the virtual clock has got, on standard error, for
// the person waiting at a terminal: nothing for a recording that is done in
// about a second, nothing at all when standard error is not a terminal (a
// log file is not the place for a line redrawn five times a second).
#include <chrono>
#include <mutex>
#include <string>
#include <string_view>

#include "pc/timeline.h"

namespace host {

class RecordProgress {
public:
    // `name` is what the line calls the recording; `wanted` false keeps it silent.
    RecordProgress(std::string name, bool wanted);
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

    // A terminal on standard error.
    static bool stderr_is_terminal();

private:
    using Clock = std::chrono::steady_clock;
    void clear_locked();

    std::mutex mutex_;  // the encoder reports, the machine's thread writes output
    std::string name_;
    bool wanted_;
    bool shown_ = false;
    bool at_line_start_ = true;
    Clock::time_point started_;
    Clock::time_point next_;
};

}  // namespace host
