#pragma once
// The show on a web page. The machine runs on its virtual clock and stops at
// each retrace that shows a new picture until the page's clock reaches that
// retrace's time, so the page paces it by the retrace timeline, not by the
// browser's refresh; the picture goes to the canvas for the next animation
// frame. While
// the machine waits, the page's events are taken in: keys become BIOS
// keystrokes, and a pause or a background tab holds the show's clock.
//
// A paused show can be moved to any retrace. Forward, the machine runs on
// to it at once; back, the display throws GoingBack out of the program's
// wait, and the process entry has the run again from the start on a fresh
// machine attached to this same display, which gives it the same keys at
// the same retraces, shows nothing before the retrace wanted and holds
// there: so what is shown is exactly that retrace's picture.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/frame_change.h"
#include "pc/display.h"
#include "web/page_bridge.h"
#include "web/page_clock.h"
#include "web/page_seek.h"

namespace web {

// Thrown out of the program when the person goes back: the run is to be
// had again from its start, on a fresh machine, with this display attached.
struct GoingBack {};

class WebDisplay final : public pc::Display {
public:
    explicit WebDisplay(double start_ms) : clock_(start_ms) {}

    void attached(pc::Machine& machine) override { machine_ = &machine; }
    void scan_out(const pc::ScanOut& frame) override;
    void finish(int status) override;
    void abandon() override;

    // What the program printed; `seen` when a text page showed it.
    void console_output(std::string_view text, bool seen);

private:
    std::optional<page::Event> next_event();
    void take_events();
    void take_key(const page::Event& event);
    void take_seek(page::Event event);
    void go_to(std::uint64_t target);
    [[noreturn]] void go_back_to(std::uint64_t target);
    void tell_where_held();
    bool frame_changed(const pc::ScanOut& frame);
    void wait_until(pc::Time t);
    void present(const pc::ScanOut& frame, std::uint64_t first_shown_at);

    PageClock clock_;
    pc::Machine* machine_ = nullptr;
    host::FrameChange change_;
    std::vector<std::uint8_t> rgba_;
    std::string unseen_output_;

    // The keys the run is given again after going back.
    KeyScript script_;
    // Events taken from the page that come after a seek back: the run had
    // again takes them.
    std::deque<page::Event> held_back_;
    // The furthest retrace the show has run to, or its keys can take it to.
    std::uint64_t furthest_ = 0;
    // While moving to a retrace: the one where the show stops and is shown.
    std::optional<std::uint64_t> seeking_to_;
    // Where the run showed new pictures, and the retrace of the one on the page.
    PictureChanges changes_;
    std::uint64_t on_the_page_ = 0;
    // Whether change_ holds the last picture scanned out; on the way to a
    // seek's retrace it need not.
    bool change_primed_ = true;
    // The page's last pause, step or seek, answered once the show holds.
    std::uint32_t serial_ = 0;
    bool tell_held_ = false;
};

}  // namespace web
