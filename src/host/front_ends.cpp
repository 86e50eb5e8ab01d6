#include "host/front_ends.h"

#include <unistd.h>

#include "host/frame_export.h"
#include "host/front_end_error.h"
#include "host/gif_recorder.h"
#include "host/output_file.h"
#include "host/record_progress.h"
#include "host/terminal_colours.h"
#include "host/terminal_display.h"
#include "host/video_formats.h"
#include "host/video_recorder.h"
#include "host/window_display.h"
#include "host/window_presenter.h"

namespace host {
namespace {

bool window_asked_for(const Options& options) { return options.window || options.fullscreen; }

bool names_a_front_end(const Options& options) {
    return options.frames_dir || options.record_file || options.terminal || window_asked_for(options) ||
           options.no_display;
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

std::unique_ptr<pc::Display> make_recorder(const Options& options, const std::string& program_name) {
    const std::filesystem::path& path = *options.record_file;
    const std::optional<RecordFormat> format = recording_format(options);
    if (!format) throw FrontEndError("cannot record to " + path.string() + ": " + record_formats_line());
    if (*format == RecordFormat::gif) return std::make_unique<GifRecorder>(path, program_name);
    VideoRecorderSettings settings;
    settings.path = path;
    settings.program_name = program_name;
    settings.format = *format;
    const std::optional<QualityRange> range = quality_range(*format);
    settings.quality = options.video_quality.value_or(range ? range->standard : 0);
    settings.beside_live = wants_window(options) || wants_terminal(options);
    // Its line and the credits beside it would go into a recording written to a standard stream.
    settings.progress = !settings.beside_live && !options.no_display && RecordProgress::stderr_is_terminal() &&
                        standard_stream_named(path) < 0;
    return std::make_unique<VideoRecorder>(std::move(settings));
}

}  // namespace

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
    return "no display and standard output is not a terminal: use --record FILE.gif or --frames DIR (try --help)";
}

FrontEnds make_front_ends(const Options& options, const std::string& program_name, const std::string& window_title) {
    FrontEnds ends;
    // The window comes first, so that it gets each retrace before the export
    // spends time on it.
    if (wants_window(options)) {
        auto window = std::make_unique<WindowDisplay>(WindowDisplaySettings{program_name, options.window_scale,
                                                                            options.fullscreen, options.window_scaling,
                                                                            options.pacing_log, window_title});
        ends.live = window.get();
        if (!options.exit_at_end)
            ends.after_end = [shown = window.get()](int status) { return shown->keep_last_screen(status); };
        ends.displays.push_back(std::move(window));
    }
    if (options.frames_dir) ends.displays.push_back(std::make_unique<FrameExport>(*options.frames_dir));
    if (options.record_file) ends.displays.push_back(make_recorder(options, program_name));
    // The terminal is taken last, once nothing else can fail to start, and
    // goes first: it gives the screen back before the others finish, so that
    // what they say is seen.
    if (wants_terminal(options)) {
        auto terminal = std::make_unique<TerminalDisplay>(options.terminal_graphics, options.terminal_colours);
        ends.live = terminal.get();
        ends.displays.insert(ends.displays.begin(), std::move(terminal));
    }
    ends.real_clock = options.no_display;
    return ends;
}

}  // namespace host
