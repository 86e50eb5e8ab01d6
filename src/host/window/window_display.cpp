#include "host/window/window_display.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "host/base/exit_status.h"
#include "host/base/front_end_error.h"
#include "host/base/output_file.h"
#include "host/base/png_file.h"
#include "host/window/window_keys.h"
#include "host/window/window_x11.h"
#include "pc/hardware_numbers.h"
#include "pc/machine.h"
#include "pc/paused_seek.h"

namespace host {
namespace {

using SteadyTime = std::chrono::steady_clock::time_point;

bool lone_modifier(SDL_Scancode key) {
    return (key >= SDL_SCANCODE_LCTRL && key <= SDL_SCANCODE_RGUI) || key == SDL_SCANCODE_CAPSLOCK ||
           key == SDL_SCANCODE_NUMLOCKCLEAR || key == SDL_SCANCODE_SCROLLLOCK || key == SDL_SCANCODE_MODE;
}

}  // namespace

std::string running_title(const std::string& title) {
    return title + " (F11 full screen \u00b7 F12 screenshot \u00b7 Pause)";
}

std::string paused_title(const std::string& title, std::uint64_t retrace) {
    return title + ": paused at retrace " + std::to_string(retrace) + " (" + pc::show_time_text(retrace) +
           ") \u00b7 Pause goes on \u00b7 \u2190 \u2192 one retrace \u00b7 PgUp PgDn one second \u00b7 Home the start";
}

std::string ended_title(const std::string& title, int status) {
    return title + ": ended (status " + std::to_string(status) + "): press a key or close the window";
}

// The PC's letters hold no middle dot: the keys are set apart by spaces.
std::string running_hint() { return "F11 full screen   F12 screenshot   Pause: hold"; }

std::string paused_hint(std::uint64_t retrace) {
    return "Paused at " + pc::show_time_text(retrace) + " (retrace " + std::to_string(retrace) +
           ")\nPause: go on   Left/Right: one retrace\nPgUp/PgDn: one second   Home: the start";
}

std::string ended_hint(int status) {
    return "Ended (status " + std::to_string(status) + ")\nPress a key or click to close";
}

// Appended piece by piece: gcc 12 takes `"..." + std::to_string(...)` for an overlapping copy.
std::string finishing_title(const std::string& title, const std::string& what, int percent, bool closing) {
    std::string text = title;
    text.append(closing ? ": writing " : ": ended, writing ").append(what).append(": ");
    text.append(std::to_string(percent)).append(closing ? "%, closes when done" : "%");
    return text;
}

std::string finishing_hint(const std::string& what, int percent, bool closing) {
    std::string text(closing ? "Writing " : "Ended, writing ");
    text.append(what).append(": ").append(std::to_string(percent));
    text.append(closing ? "%\nThe window closes when done" : "%\nKey or click: close when done");
    return text;
}

namespace {

// What the window was given for a desktop gone away, for the desktop
// library's error handlers. It stays after the window is gone: the desktop
// can go while the other outputs finish.
LostDesktop the_lost_desktop;

void lost_desktop(const std::string& what) {
    if (the_lost_desktop) the_lost_desktop(what);
    // Nobody ended the run, and no return into the desktop library is safe.
    std::abort();
}

}  // namespace

WindowDisplay::WindowDisplay(const WindowSettings& settings)
    : program_name_(settings.program_name),
      title_(settings.title.empty() ? window_title(settings.program_name) : settings.title),
      presenter_(settings, running_title(title_)),
      desktop_events_(SDL_GetWindowFromID(presenter_.id())) {
    if (settings.pacing_log) pacing_log_ = std::make_unique<PacingLog>(*settings.pacing_log);
    the_lost_desktop = settings.lost_desktop;
    watch_for_lost_desktop(lost_desktop);
    presenter_.show_hint(running_hint());
}

WindowDisplay::~WindowDisplay() = default;

void WindowDisplay::attached(pc::Machine& machine) {
    // Again for each machine that plays the run after going back in it.
    if (machine_ && machine_ != &machine) key_owners_.machine_replaced();
    machine_ = &machine;
    clock_ = machine.real_clock();
    if (pacing_log_) pacing_log_->set_clock(clock_);
}

void WindowDisplay::scan_out(const pc::ScanOut& frame) {
    const SteadyTime arrival = std::chrono::steady_clock::now();
    // A program that is behind the clock delivers retraces without waiting in
    // between; the window still answers. Otherwise the wait has just looked.
    if (!idled_since_scan_out_)
        while (handle_pending_events()) {
        }
    idled_since_scan_out_ = false;
    std::optional<SteadyTime> presented;
    const bool held = clock_ && clock_->held();
    // A seek on while paused passes every retrace on the way; the window
    // shows the one sought, not a quick film of the way there.
    const bool passing = held && frame.retrace < present_from_;
    if (picture_changed(frame) || (unpresented_ && !passing)) {
        picture_ = frame_image(frame);
        picture_retrace_ = frame.retrace;
        unpresented_ = passing;
        if (!passing) {
            presenter_.show(picture_);
            presented = std::chrono::steady_clock::now();
        }
    }
    // A step while paused: the title and the hint follow the retrace on screen.
    if (held && !passing) {
        presenter_.set_title(paused_title(title_, frame.retrace));
        presenter_.show_hint(paused_hint(frame.retrace));
    } else if (!held) {
        presenter_.update_hint();
    }
    if (pacing_log_) pacing_log_->record(frame, arrival, presented);
}

bool WindowDisplay::picture_changed(const pc::ScanOut& frame) {
    // Most retraces come while the program waits: the same picture as the
    // retrace before, which needs no look at its 64,000 bytes.
    const bool same = frame.same_as_previous && frame.mode == pc::mode_320x200x256 && looked_at_ &&
                      frame.retrace == *looked_at_ + 1;
    looked_at_ = frame.retrace;
    return !same && change_.changed(frame);
}

void WindowDisplay::finish(int) {
    ended_ = true;
    // A seek on past the program's end stops at its last picture.
    if (unpresented_) presenter_.show(picture_);
    unpresented_ = false;
    if (!pacing_log_) return;
    pacing_log_->record_end(std::chrono::steady_clock::now());
    pacing_log_->commit();
}

void WindowDisplay::abandon() {
    ended_ = true;
    if (pacing_log_) pacing_log_->discard();
}

void WindowDisplay::idle_until(SteadyTime deadline) {
    // A wait no longer than a retrace or so is slept exactly, in one sleep
    // that an event on the desktop's connection ends early: a key or a close
    // is then seen at once, and the process wakes once per retrace, with one
    // system call for the sleep and the watch together. Longer waits wait on
    // the desktop's events until one millisecond short of the deadline, then
    // hand over to the exact sleep, so that a late wake-up of the event wait
    // cannot make the retrace late. An event wait lasts at most 100 ms, since
    // a signal does not end it. A paused clock waits with no deadline; any
    // event that changes what the machine waits for returns at once.
    constexpr auto handover = std::chrono::milliseconds(1);
    constexpr auto exact_sleep_limit = std::chrono::milliseconds(20);
    constexpr auto longest_event_wait = std::chrono::milliseconds(100);
    idled_since_scan_out_ = true;
    // The exact sleep watches the desktop's connection as well, so before it
    // only the signs that cost no system call are looked at, unless the
    // connection has just woken it.
    bool desktop_woke = false;
    for (;;) {
        const bool exact = deadline - std::chrono::steady_clock::now() <= exact_sleep_limit;
        if (handle_pending_events(!exact || desktop_woke)) return;
        if (machine_) machine_->check_stop();
        const auto now = std::chrono::steady_clock::now();
        if (deadline <= now) return;
        const auto remaining = deadline - now;  // no overflow: now is past the steady clock's epoch
        if (remaining <= exact_sleep_limit) {
            desktop_woke = desktop_events_.sleep_until(deadline);
            if (!desktop_woke) return;  // the deadline, or a signal: the machine looks at why
            continue;
        }
        // Paused, nothing is drawn that would meet a desktop gone away, but
        // for the hint fading.
        if (clock_ && clock_->held()) {
            presenter_.check_still_there();
            presenter_.update_hint();
            if (pacing_log_) pacing_log_->write_held();
        }
        const auto wait = std::min(std::chrono::duration_cast<std::chrono::milliseconds>(remaining - handover),
                                   std::chrono::duration_cast<std::chrono::milliseconds>(longest_event_wait));
        if (SDL_Event event; SDL_WaitEventTimeout(&event, static_cast<int>(wait.count())) && handle(event)) return;
    }
}

bool WindowDisplay::handle_pending_events(bool read_connection) {
    if (!events_may_wait(read_connection)) return false;
    desktop_events_.looking();
    last_look_ = std::chrono::steady_clock::now();
    for (SDL_Event event; SDL_PollEvent(&event);)
        if (handle(event)) return true;
    return false;
}

bool WindowDisplay::events_may_wait(bool read_connection) const {
    // What SDL does in a look beyond reading X (the screen saver kept off,
    // say) still happens several times a second, as it would at every
    // picture of a changing show.
    constexpr auto longest_without_look = std::chrono::milliseconds(250);
    return std::chrono::steady_clock::now() - last_look_ >= longest_without_look ||
           SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) || desktop_events_.may_be_waiting(read_connection);
}

bool WindowDisplay::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: pc::request_stop(status_window_closed); return true;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                pc::request_stop(status_window_closed);
                return true;
            }
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                presenter_.redraw();
            return false;
        case SDL_KEYDOWN: return handle_key(event.key);
        case SDL_KEYUP: handle_key_release(event.key.keysym.scancode); return false;
        default: return false;
    }
}

bool WindowDisplay::handle_key(const SDL_KeyboardEvent& key) {
    const SDL_Scancode code = key.keysym.scancode;
    const Uint16 modifiers = key.keysym.mod;
    const bool paused = clock_ && clock_->held();
    // A key repeats for whoever had its press: held from before a pause, the
    // program's arrow does not start seeking, nor does a seek key held past
    // the end of the pause start typing.
    const KeyOwners::Owner owner = key.repeat ? key_owners_.owner(code) : KeyOwners::Owner::nobody;
    const WindowCommand command =
        owner == KeyOwners::Owner::program ? WindowCommand::none : window_command_for(code, modifiers, paused);
    if (owner == KeyOwners::Owner::nobody && (command != WindowCommand::none || paused))
        key_owners_.pressed(code, KeyOwners::Owner::window);
    switch (command) {
        case WindowCommand::toggle_fullscreen:
            if (!key.repeat) presenter_.toggle_fullscreen();
            return false;
        case WindowCommand::screenshot:
            if (!key.repeat) save_screenshot();
            return false;
        case WindowCommand::toggle_pause:
            if (key.repeat) return false;
            toggle_pause();
            return true;
        // Held down, these step on at the keyboard's repeat rate.
        case WindowCommand::step_retrace: return seek(pc::SeekStep::retrace_on);
        case WindowCommand::step_back: return seek(pc::SeekStep::retrace_back);
        case WindowCommand::second_forward: return seek(pc::SeekStep::second_on);
        case WindowCommand::second_back: return seek(pc::SeekStep::second_back);
        case WindowCommand::to_start: return seek(pc::SeekStep::to_start);
        case WindowCommand::none: break;
    }
    // A paused PC takes no keys: what is typed then would act only later, unseen.
    if (paused || owner == KeyOwners::Owner::window) return false;
    // A held key repeats, as the BIOS's typematic does.
    if (const auto keystroke = keystroke_for(code, modifiers); keystroke && machine_) {
        machine_->keyboard().press(*keystroke);
        key_owners_.pressed(code, KeyOwners::Owner::program);
    }
    return false;
}

void WindowDisplay::handle_key_release(SDL_Scancode code) {
    // Taken even while paused, so that no key stays held once let go.
    const auto keystroke = keystroke_for(code, 0);
    const bool held_now = keystroke && machine_ && machine_->keyboard().held(keystroke->scan_code);
    if (key_owners_.release_to_program(code, held_now) && keystroke && machine_)
        machine_->keyboard().release(keystroke->scan_code);
}

void WindowDisplay::toggle_pause() {
    if (!clock_ || !machine_ || ended_) return;
    if (clock_->held()) {
        clock_->release();
        presenter_.set_title(running_title(title_));
        presenter_.show_hint(running_hint());
    } else {
        clock_->hold();
        presenter_.set_title(paused_title(title_, machine_->retraces_shown()));
        presenter_.show_hint(paused_hint(machine_->retraces_shown()));
    }
}

bool WindowDisplay::seek(pc::SeekStep step) {
    if (!machine_ || ended_) return false;
    const std::uint64_t target = pc::seek_target(machine_->retraces_shown(), step);
    present_from_ = target;
    return pc::seek_while_paused(*machine_, target);
}

void WindowDisplay::save_screenshot() const {
    if (picture_.pixels.empty()) return;
    char name[96];
    std::snprintf(name, sizeof name, "%s-%06" PRIu64 ".png", program_name_.c_str(), picture_retrace_);
    // Said as a full path where the current folder still has one.
    std::error_code no_folder;
    std::filesystem::path shown = std::filesystem::current_path(no_folder) / name;
    if (no_folder) shown = name;
    try {
        OutputFile file{std::filesystem::path(name)};
        if (!encode_indexed_png(file.stream(), picture_)) throw FrontEndError(output_error(shown, errno));
        file.commit();
        std::fprintf(stderr, "%s: screenshot saved to %s\n", program_name_.c_str(), shown.c_str());
    } catch (const FrontEndError& error) {
        // A screenshot that cannot be saved ends nothing: the show goes on.
        std::fprintf(stderr, "%s: no screenshot: %s\n", program_name_.c_str(), error.what());
    }
}

int WindowDisplay::keep_last_screen(int status) {
    if (close_asked_) return status;
    ended_ = true;
    if (clock_) clock_->release();
    presenter_.set_title(ended_title(title_, status));
    presenter_.show_hint(ended_hint(status));
    constexpr int longest_event_wait_ms = 100;  // a signal does not end the wait
    for (;;) {
        if (machine_) {
            try {
                machine_->check_stop();
            } catch (const pc::ProgramStopped& stopped) {
                return stopped.status;
            }
        }
        // Nothing is drawn now that would meet a desktop gone away, but for
        // the hint fading.
        presenter_.check_still_there();
        presenter_.update_hint();
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, longest_event_wait_ms) && after_end_event(event)) return status;
    }
}

bool WindowDisplay::after_end_event(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: return true;
        case SDL_MOUSEBUTTONDOWN: return true;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) return true;
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                presenter_.redraw();
            return false;
        case SDL_KEYDOWN: {
            const SDL_Scancode code = event.key.keysym.scancode;
            if (event.key.repeat || lone_modifier(code)) return false;
            switch (window_command_for(code, event.key.keysym.mod)) {
                case WindowCommand::toggle_fullscreen: presenter_.toggle_fullscreen(); return false;
                case WindowCommand::screenshot: save_screenshot(); return false;
                case WindowCommand::toggle_pause:
                case WindowCommand::step_retrace:
                case WindowCommand::step_back:
                case WindowCommand::second_forward:
                case WindowCommand::second_back:
                case WindowCommand::to_start: return false;
                case WindowCommand::none: return true;
            }
            return false;
        }
        default: return false;
    }
}

void WindowDisplay::answer_while_finishing(SteadyTime deadline, const std::string& what, double done) {
    // Closing the window is not giving up the files: the run they are of is
    // whole, and a person who asked for them expects to find them. A stop
    // (Ctrl+C, a signal) still stops them, as during the show.
    constexpr auto longest_event_wait = std::chrono::milliseconds(100);
    // Files that kept pace with the show are done within a moment: a word
    // about them would only flash by.
    constexpr auto unsaid = std::chrono::milliseconds(100);
    const int percent = static_cast<int>(std::clamp(done, 0.0, 1.0) * 100.0);
    const auto say = [&] {
        finishing_shown_ = percent;
        presenter_.set_title(finishing_title(title_, what, percent, close_asked_));
        presenter_.show_hint(finishing_hint(what, percent, close_asked_));
    };
    if (!finishing_since_) finishing_since_ = std::chrono::steady_clock::now();
    if (finishing_shown_ != percent && std::chrono::steady_clock::now() - *finishing_since_ >= unsaid) say();
    for (;;) {
        presenter_.check_still_there();
        presenter_.update_hint();
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return;
        const auto wait = std::clamp(std::chrono::ceil<std::chrono::milliseconds>(deadline - now),
                                     std::chrono::milliseconds(1), longest_event_wait);
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, static_cast<int>(wait.count())) && after_end_event(event) && !close_asked_) {
            close_asked_ = true;
            say();
        }
    }
}

}  // namespace host
