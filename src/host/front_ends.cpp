#include "host/front_ends.h"

#include <unistd.h>

#include "host/frame_export.h"
#include "host/gif_recorder.h"
#include "host/terminal_display.h"

namespace host {
namespace {

bool names_a_front_end(const Options& options) { return options.frames_dir || options.record_file || options.terminal; }

// Where no front end is named, the program is shown on a window if there is a
// display to open one on. (No window front end yet: none is ever available.)
bool window_available() { return false; }

bool stdout_is_terminal() { return isatty(STDOUT_FILENO) == 1; }

bool wants_terminal(const Options& options) {
    return options.terminal || (!names_a_front_end(options) && !window_available() && stdout_is_terminal());
}

}  // namespace

std::string missing_front_end_message(const Options& options) {
    if (names_a_front_end(options) || window_available() || stdout_is_terminal()) return {};
    return "no display and standard output is not a terminal: use --record FILE.gif or --frames DIR (try --help)";
}

FrontEnds make_front_ends(const Options& options) {
    FrontEnds ends;
    if (options.frames_dir) ends.displays.push_back(std::make_unique<FrameExport>(*options.frames_dir));
    if (options.record_file) ends.displays.push_back(std::make_unique<GifRecorder>(*options.record_file));
    // The terminal is taken last, once nothing else can fail to start, and
    // goes first: it gives the screen back before the others finish, so that
    // what they say is seen.
    if (wants_terminal(options)) {
        auto terminal = std::make_unique<TerminalDisplay>(options.terminal_graphics);
        ends.live = terminal.get();
        ends.displays.insert(ends.displays.begin(), std::move(terminal));
    }
    return ends;
}

}  // namespace host
