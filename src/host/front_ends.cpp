#include "host/front_ends.h"

#include "host/frame_export.h"
#include "host/window_display.h"
#include "host/window_presenter.h"

namespace host {
namespace {

bool window_asked_for(const Options& options) { return options.window || options.fullscreen; }

// Only a command line that names no front end falls back to the window.
bool window_by_default(const Options& options) { return !options.frames_dir && !options.no_display && !window_asked_for(options); }

}  // namespace

std::string missing_front_end_message(const Options& options) {
    if (!window_by_default(options) || desktop_available()) return {};
    return "no desktop to open a window on (DISPLAY and WAYLAND_DISPLAY name none that can be reached): "
           "use --frames DIR or --no-display (try --help)";
}

FrontEnds make_front_ends(const Options& options, const std::string& program_name) {
    FrontEnds ends;
    // The window comes first, so that it gets each retrace before the export
    // spends time on it.
    if (window_asked_for(options) || (window_by_default(options) && desktop_available())) {
        auto window = std::make_unique<WindowDisplay>(
            WindowDisplaySettings{program_name, options.window_scale, options.fullscreen, options.pacing_log});
        ends.live = window.get();
        ends.displays.push_back(std::move(window));
    }
    if (options.frames_dir) ends.displays.push_back(std::make_unique<FrameExport>(*options.frames_dir));
    ends.real_clock = options.no_display;
    return ends;
}

}  // namespace host
