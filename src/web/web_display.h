#pragma once
// The show on a web page. The machine runs on its virtual clock and stops at
// each retrace that shows a new picture until the page's clock reaches that
// retrace's time, so the page paces it by the retrace timeline, not by the
// browser's refresh; the picture goes to the canvas for the next animation
// frame. While
// the machine waits, the page's events are taken in: keys become BIOS
// keystrokes, and a pause or a background tab holds the show's clock.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/frame_change.h"
#include "pc/display.h"
#include "web/page_clock.h"

namespace web {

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
    void take_events();
    void wait_until(pc::Time t);
    void present(const pc::ScanOut& frame);

    PageClock clock_;
    pc::Machine* machine_ = nullptr;
    host::FrameChange change_;
    std::vector<std::uint8_t> rgba_;
    std::string unseen_output_;
};

}  // namespace web
