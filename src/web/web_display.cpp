#include "web/web_display.h"

#include <algorithm>

#include "monitor/frame_image.h"
#include "pc/machine.h"
#include "web/web_keys.h"

namespace web {
namespace {

// A paused show looks at the page this often: a resume is seen at once.
constexpr double paused_look_ms = 50.0;
// A retrace that shows nothing new does not need the page: the machine runs
// on through it, up to this far ahead of the page's clock, and so wakes the
// browser fewer times. Keys and pauses are still taken in within this time.
constexpr double run_ahead_ms = 50.0;
// Messages printed in graphics mode are shown beside the picture at the end;
// a program that prints without end does not fill the page.
constexpr std::size_t unseen_output_limit = 2000;

bool is_seek(page::EventKind kind) {
    return kind == page::EventKind::step || kind == page::EventKind::seek_by || kind == page::EventKind::seek_to;
}

}  // namespace

std::optional<page::Event> WebDisplay::next_event() {
    if (held_back_.empty()) return page::next_event();
    page::Event event = std::move(held_back_.front());
    held_back_.pop_front();
    return event;
}

void WebDisplay::take_events() {
    // A seek forward takes the events behind it once the show stands there.
    while (!seeking_to_) {
        auto event = next_event();
        if (!event) break;
        switch (event->kind) {
            case page::EventKind::key:
            case page::EventKind::key_up: take_key(*event); break;
            case page::EventKind::pause:
                clock_.pause(PauseReason::person, event->at_ms);
                serial_ = event->serial;
                tell_held_ = true;
                break;
            case page::EventKind::resume: clock_.resume(PauseReason::person, event->at_ms); break;
            case page::EventKind::hidden: clock_.pause(PauseReason::background, event->at_ms); break;
            case page::EventKind::visible: clock_.resume(PauseReason::background, event->at_ms); break;
            case page::EventKind::step:
            case page::EventKind::seek_by:
            case page::EventKind::seek_to: take_seek(std::move(*event)); break;
            case page::EventKind::stop: pc::request_stop(0); break;
        }
    }
    if (tell_held_ && clock_.paused() && !seeking_to_) tell_where_held();
}

void WebDisplay::take_key(const page::Event& event) {
    if (!machine_) return;
    const bool pressed = event.kind == page::EventKind::key;
    // A key typed after going back is a new course for the run: the keys it
    // had from here on are gone, and so is how far they took it.
    if (pressed && keystroke_for(event.code, event.modifiers)) {
        // Typed while paused, a key comes at the retrace after the one the
        // show stands at. A machine that ran on past it, through pictures
        // that were all the same, has that stretch again first.
        const std::uint64_t standing = clock_.reached_retrace(page::now_ms());
        if (clock_.paused() && machine_->retraces_shown() > standing + 1) {
            held_back_.push_front(event);
            go_back_to(standing);
        }
        script_.drop_rest();
        // The retrace in hand has not been reached: the key arrives at it.
        furthest_ = std::min(furthest_, machine_->retraces_shown() - 1);
        changes_.forget_after(machine_->retraces_shown());
        tell_held_ = true;
    }
    deliver_key(machine_->keyboard(), event.code, event.modifiers, pressed);
}

void WebDisplay::take_seek(page::Event event) {
    if (!clock_.paused() || !machine_) return;
    std::uint64_t target = clock_.reached_retrace(page::now_ms());
    // Seeks queued one behind the other (a slider dragged) make one move.
    for (;;) {
        target = seek_target(target, event.kind == page::EventKind::seek_to ? SeekKind::to : SeekKind::by,
                             event.kind == page::EventKind::step ? 1 : event.amount);
        serial_ = event.serial;
        tell_held_ = true;
        auto next = next_event();
        if (!next) break;
        if (!is_seek(next->kind)) {
            held_back_.push_front(std::move(*next));
            break;
        }
        event = std::move(*next);
    }
    go_to(target);
}

void WebDisplay::go_to(std::uint64_t target) {
    clock_.stand_at(target);
    // The retrace being scanned out now, whose picture is not yet shown.
    const std::uint64_t in_hand = machine_->retraces_shown();
    // Every retrace between the picture on the page and this one showed the
    // same picture, so the show can stand at any of them as it is.
    if (target >= on_the_page_ && target < in_hand) return;
    if (target < in_hand) go_back_to(target);
    seeking_to_ = target;
    // The pictures past the one in hand need no look where they are known.
    change_primed_ = changes_.known_until() <= in_hand;
}

void WebDisplay::go_back_to(std::uint64_t target) {
    clock_.stand_at(target);
    seeking_to_ = target;
    change_primed_ = false;
    script_ = KeyScript(keys_of_the_run(machine_->keyboard().log(), script_));
    unseen_output_.clear();
    machine_ = nullptr;
    throw GoingBack{};
}

void WebDisplay::tell_where_held() {
    tell_held_ = false;
    const std::uint64_t at = clock_.reached_retrace(page::now_ms());
    page::held(at, std::max(furthest_, at), serial_);
}

void WebDisplay::wait_until(pc::Time t) {
    for (;;) {
        take_events();
        if (machine_) machine_->check_stop();
        const double now = page::now_ms();
        if (clock_.reached(t, now)) {
            clock_.forgive_stall(t, now);
            return;
        }
        page::sleep_ms(clock_.paused() ? paused_look_ms : clock_.due_ms(t) - now);
    }
}

void WebDisplay::scan_out(const pc::ScanOut& frame) {
    // The keys of the run had again, each at the retrace it first came at.
    if (machine_) {
        for (const pc::KeyEvent& key : script_.take_due(frame.retrace)) {
            if (key.down)
                machine_->keyboard().press({key.scan_code, key.ascii});
            else
                machine_->keyboard().release(key.scan_code);
        }
    }
    // The retrace before this one has been passed; this one is, once waited for.
    furthest_ = std::max(furthest_, frame.retrace - 1);
    const bool changed = frame_changed(frame);
    if (!seeking_to_) {
        const bool near = !clock_.paused() && clock_.due_ms(frame.time) - page::now_ms() <= run_ahead_ms;
        if (changed || !near) wait_until(frame.time);
    }
    furthest_ = std::max(furthest_, frame.retrace);
    if (seeking_to_) {
        // On the way to a seek's retrace nothing is shown, and no time waited.
        if (frame.retrace < *seeking_to_) return;
        seeking_to_.reset();
        present(frame, changes_.last_change_by(frame.retrace));
        tell_where_held();
        return;
    }
    if (changed) present(frame, frame.retrace);
}

bool WebDisplay::frame_changed(const pc::ScanOut& frame) {
    if (!change_primed_) {
        // On the way to a seek's retrace, the pictures the run showed before
        // are known; from the retrace wanted, or from where that knowledge
        // ends, each is looked at again.
        // (A seek unprimes it only when what lies ahead is known, so this
        // retrace is.)
        if (seeking_to_ && frame.retrace < std::min(*seeking_to_, changes_.known_until())) return false;
        change_ = {};
        change_primed_ = true;
        change_.changed(frame);
        return changes_.changed_at(frame.retrace);
    }
    const bool changed = change_.changed(frame);
    changes_.record(frame.retrace, changed);
    return changed;
}

void WebDisplay::present(const pc::ScanOut& frame, std::uint64_t first_shown_at) {
    const host::IndexedImage image = host::frame_image(frame);
    host::rgba_pixels(image, rgba_);
    on_the_page_ = first_shown_at;
    page::present(first_shown_at, clock_.due_ms(pc::timeline::retrace_start(first_shown_at)), image.width, image.height,
                  rgba_);
}

void WebDisplay::console_output(std::string_view text, bool seen) {
    if (seen) return;
    const std::size_t room = unseen_output_limit - std::min(unseen_output_limit, unseen_output_.size());
    unseen_output_.append(text.substr(0, room));
}

void WebDisplay::finish(int status) {
    // The program may have run ahead of the page through its last retraces.
    try {
        if (machine_) wait_until(machine_->now());
    } catch (const pc::ProgramStopped&) {
        abandon();
        return;
    }
    page::ended(status, unseen_output_);
}

void WebDisplay::abandon() { page::ended(std::nullopt, unseen_output_); }

}  // namespace web
