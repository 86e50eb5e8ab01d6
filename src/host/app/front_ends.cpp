#include "host/app/front_ends.h"

#include <unistd.h>

#include <cstdlib>

#include "host/app/recording_follower.h"
#include "host/capture/capture.h"
#include "host/terminal/terminal_colours.h"
#include "host/terminal/terminal_display.h"
#include "host/window/window_display.h"
#include "host/window/window_presenter.h"

namespace host {
namespace {

bool window_asked_for(const Options& options) { return options.window || options.fullscreen; }

bool names_a_front_end(const Options& options) {
    return options.frames_dir || options.record_file || options.terminal || window_asked_for(options) ||
           options.no_display;
}

bool desktop_named() {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(variable); value && *value) return true;
    return false;
}

bool stdout_is_terminal() { return isatty(STDOUT_FILENO) == 1; }

// Where no front end is named: a window if there is a desktop to open one
// on, else the terminal if standard output is one.
bool wants_window(const Options& options) {
    return window_asked_for(options) || (!names_a_front_end(options) && desktop_available());
}

bool wants_terminal(const Options& options) {
    return options.terminal || (!names_a_front_end(options) && !desktop_available() && stdout_is_terminal());
}

// A clip with an end is known to be as long as from its start to there.
std::optional<pc::Time> known_length(const Options& options) {
    if (!options.stop_retrace) return std::nullopt;
    return pc::timeline::retrace_start(*options.stop_retrace - options.start_retrace.value_or(0));
}

std::unique_ptr<pc::Display> recorder_for(const Options& options, const std::string& program_name, bool beside_live) {
    return make_recorder(RecordingSettings{*options.record_file, program_name, recording_format(options),
                                           options.video_quality, beside_live, options.no_display,
                                           known_length(options), options.record_size});
}

}  // namespace

std::vector<std::unique_ptr<pc::Display>> make_file_outputs(const Options& options, const std::string& program_name,
                                                            bool beside_live) {
    std::vector<std::unique_ptr<pc::Display>> outputs;
    if (options.frames_dir) outputs.push_back(make_frame_export(*options.frames_dir));
    if (options.record_file) outputs.push_back(recorder_for(options, program_name, beside_live));
    return outputs;
}

std::string missing_front_end_message(const Options& options) {
    if (options.terminal && window_asked_for(options))
        return "--terminal and --window both want to show the program: choose one (try --help)";
    // Standard output not a terminal at all is said by the terminal itself, as it starts.
    if (wants_terminal(options) && stdout_is_terminal()) {
        if (const std::string why = why_terminal_cannot_draw(environ); !why.empty())
            return options.terminal ? "--terminal needs a terminal that can draw, and " + why +
                                          ": set TERM to the terminal's type (try --help)"
                                    : "no display, and the terminal cannot draw (" + why +
                                          "): use --record FILE.gif or --frames DIR (try --help)";
    }
    if (names_a_front_end(options) || desktop_available() || stdout_is_terminal()) return {};
    if (desktop_named()) return unreachable_desktop();
    return "no display and standard output is not a terminal: use --record FILE.gif or --frames DIR (try --help)";
}

FrontEnds make_front_ends(const Options& options, const drowsmere::ProgramInfo& program,
                          const std::optional<std::filesystem::path>& data_folder, LostDesktop lost_desktop) {
    const std::string program_name = program.name;
    const std::string window_title = program.title ? program.title : "";
    FrontEnds ends;
    const bool live = wants_window(options) || wants_terminal(options);
    const bool files = options.frames_dir || options.record_file;
    // Forked before the window or the terminal starts a thread of its own.
    FollowerFeed* follower = nullptr;
    if (live && files) {
        auto feed = start_follower(FollowedRun{program, options, data_folder, {}});
        follower = feed.get();
        ends.displays.push_back(std::move(feed));
    }
    const std::string files_made = options.record_file ? "the recording" : "the frames";
    if (!live) ends.displays = make_file_outputs(options, program_name, false);
    // The window comes first, so that it gets each retrace (and hands over
    // its keys) before the others.
    if (wants_window(options)) {
        auto window = std::make_unique<WindowDisplay>(WindowSettings{program_name, window_title, options.window_scale,
                                                                     options.fullscreen, options.window_scaling,
                                                                     options.pacing_log, std::move(lost_desktop)});
        ends.live = window.get();
        if (follower)
            follower->set_end_wait([shown = window.get(), files_made](auto deadline, double done) {
                shown->answer_while_finishing(deadline, files_made, done);
            });
        if (!options.exit_at_end)
            ends.after_end = [shown = window.get()](int status) { return shown->keep_last_screen(status); };
        ends.displays.insert(ends.displays.begin(), std::move(window));
    }
    // The terminal is taken last, once nothing else can fail to start, and
    // goes first: it gives the screen back before the others finish, so that
    // what they say is seen.
    if (wants_terminal(options)) {
        auto terminal = std::make_unique<TerminalDisplay>(
            TerminalSettings{options.terminal_graphics, options.terminal_colours});
        ends.live = terminal.get();
        if (follower)
            follower->set_end_wait(
                [shown = terminal.get()](auto deadline, double) { shown->answer_while_finishing(deadline); });
        ends.displays.insert(ends.displays.begin(), std::move(terminal));
    }
    ends.real_clock = options.no_display;
    return ends;
}

}  // namespace host
