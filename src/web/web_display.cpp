#include "web/web_display.h"

#include <algorithm>

#include "monitor/frame_image.h"
#include "pc/machine.h"
#include "web/page_bridge.h"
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

}  // namespace

void WebDisplay::take_events() {
    while (const auto event = page::next_event()) {
        switch (event->kind) {
            case page::EventKind::key:
            case page::EventKind::key_up:
                if (machine_)
                    deliver_key(machine_->keyboard(), event->code, event->modifiers, event->kind == page::EventKind::key);
                break;
            case page::EventKind::pause: clock_.pause(PauseReason::person, event->at_ms); break;
            case page::EventKind::resume: clock_.resume(PauseReason::person, event->at_ms); break;
            case page::EventKind::hidden: clock_.pause(PauseReason::background, event->at_ms); break;
            case page::EventKind::visible: clock_.resume(PauseReason::background, event->at_ms); break;
            case page::EventKind::step: clock_.step(); break;
            case page::EventKind::stop: pc::request_stop(0); break;
        }
    }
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
    const bool changed = change_.changed(frame);
    const bool near = !clock_.paused() && clock_.due_ms(frame.time) - page::now_ms() <= run_ahead_ms;
    if (changed || !near) wait_until(frame.time);
    if (changed) present(frame);
}

void WebDisplay::present(const pc::ScanOut& frame) {
    const host::IndexedImage image = host::frame_image(frame);
    host::rgba_pixels(image, rgba_);
    page::present(frame.retrace, clock_.due_ms(frame.time), image.width, image.height, rgba_);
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
