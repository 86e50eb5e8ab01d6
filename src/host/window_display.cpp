#include "host/window_display.h"

#include <cinttypes>
#include <cstdio>

#include "host/png_file.h"
#include "host/run_program.h"
#include "host/window_keys.h"
#include "pc/machine.h"

namespace host {
namespace {

using SteadyTime = std::chrono::steady_clock::time_point;

}  // namespace

WindowDisplay::WindowDisplay(const WindowDisplaySettings& settings)
    : program_name_(settings.program_name),
      presenter_({settings.title.empty() ? window_title(settings.program_name) : settings.title, settings.scale,
                  settings.fullscreen}) {
    if (settings.pacing_log) pacing_log_ = std::make_unique<PacingLog>(*settings.pacing_log);
}

void WindowDisplay::attached(pc::Machine& machine) {
    machine_ = &machine;
    if (auto* real = dynamic_cast<pc::RealClock*>(&machine.clock()); real && pacing_log_) pacing_log_->set_origin(real->origin());
}

void WindowDisplay::scan_out(const pc::ScanOut& frame) {
    const SteadyTime arrival = std::chrono::steady_clock::now();
    // A program that is behind the clock delivers retraces without waiting in
    // between; the window still answers. Otherwise the wait has just looked.
    if (!idled_since_scan_out_) handle_pending_events();
    idled_since_scan_out_ = false;
    std::optional<SteadyTime> presented;
    if (change_.changed(frame)) {
        picture_ = frame_image(frame);
        picture_retrace_ = frame.retrace;
        presenter_.show(picture_);
        presented = std::chrono::steady_clock::now();
    }
    if (pacing_log_) pacing_log_->record(frame, arrival, presented);
}

void WindowDisplay::finish(int) {
    if (pacing_log_) pacing_log_->record_end(std::chrono::steady_clock::now());
}

void WindowDisplay::abandon() { finish(0); }

void WindowDisplay::idle_until(SteadyTime deadline) {
    // A wait no longer than a retrace or so is slept exactly, events handled
    // before it: a key or a close is then seen within one retrace, and the
    // process wakes once per retrace instead of twice. Longer waits wait on
    // the desktop's events until one millisecond short of the deadline, then
    // hand over to the exact sleep, so that a late wake-up of the event wait
    // cannot make the retrace late.
    constexpr auto handover = std::chrono::milliseconds(1);
    constexpr auto exact_sleep_limit = std::chrono::milliseconds(20);
    idled_since_scan_out_ = true;
    for (;;) {
        handle_pending_events();
        if (machine_) machine_->check_stop();
        const auto remaining = deadline - std::chrono::steady_clock::now();
        if (remaining <= std::chrono::nanoseconds::zero()) return;
        if (remaining <= exact_sleep_limit) {
            pc::sleep_until_or_signal(deadline);  // a signal ends it early; the machine looks at why
            return;
        }
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(remaining - handover);
        if (SDL_Event event; SDL_WaitEventTimeout(&event, static_cast<int>(wait.count()))) handle(event);
    }
}

void WindowDisplay::handle_pending_events() {
    for (SDL_Event event; SDL_PollEvent(&event);) handle(event);
}

void WindowDisplay::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: pc::request_stop(status_window_closed); break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) pc::request_stop(status_window_closed);
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                presenter_.redraw();
            break;
        case SDL_KEYDOWN: handle_key(event.key); break;
        default: break;
    }
}

void WindowDisplay::handle_key(const SDL_KeyboardEvent& key) {
    const SDL_Scancode code = key.keysym.scancode;
    const Uint16 modifiers = key.keysym.mod;
    switch (window_command_for(code, modifiers)) {
        case WindowCommand::toggle_fullscreen:
            if (!key.repeat) presenter_.toggle_fullscreen();
            return;
        case WindowCommand::screenshot:
            if (!key.repeat) save_screenshot();
            return;
        case WindowCommand::none: break;
    }
    // A held key repeats, as the BIOS's typematic does.
    if (const auto keystroke = keystroke_for(code, modifiers); keystroke && machine_) machine_->keyboard().press(*keystroke);
}

void WindowDisplay::save_screenshot() const {
    if (picture_.pixels.empty()) return;
    char name[96];
    std::snprintf(name, sizeof name, "%s-%06" PRIu64 ".png", program_name_.c_str(), picture_retrace_);
    const std::filesystem::path path = std::filesystem::current_path() / name;
    if (const std::string error = write_indexed_png(path, picture_); !error.empty())
        std::fprintf(stderr, "%s: %s\n", program_name_.c_str(), error.c_str());
    else
        std::fprintf(stderr, "%s: screenshot saved to %s\n", program_name_.c_str(), path.c_str());
}

}  // namespace host
