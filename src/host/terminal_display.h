#pragma once
// The show in the terminal it was started from, at the show's own pace: the
// machine runs on the real clock and waits here, on the keyboard, between
// retraces. Typed keys go to the machine's keyboard buffer. What the program
// prints is kept while the pictures are up and written to the restored
// terminal at the end, so the credits stay on screen as ordinary text.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "host/frame_change.h"
#include "host/options.h"
#include "host/terminal_picture.h"
#include "host/terminal_session.h"
#include "pc/display.h"

namespace host {

class TerminalDisplay final : public pc::LiveDisplay {
public:
    // Takes the terminal; throws FrontEndError when standard output is not one.
    explicit TerminalDisplay(TerminalGraphics graphics);
    ~TerminalDisplay() override;

    void attached(pc::Machine& machine) override;
    void scan_out(const pc::ScanOut& frame) override;
    void idle_until(std::chrono::steady_clock::time_point deadline) override;
    void finish(int status) override;
    void abandon() override;

private:
    using Steady = std::chrono::steady_clock;
    void draw_if_due(Steady::time_point now);
    void read_keys();
    void give_back();

    // What the monitor shows now, kept so that it can be drawn later (and
    // again when the terminal changes its size).
    struct Shown {
        std::uint8_t mode = 0;
        IndexedImage picture;            // mode 13h
        std::vector<std::uint8_t> text;  // the text page
        pc::Palette palette{};
    };

    TerminalGraphics graphics_;
    TerminalSession session_;
    pc::Machine* machine_ = nullptr;
    FrameChange change_;
    Shown shown_;
    bool drawn_ = true;  // nothing new to draw
    Steady::time_point next_draw_{};
    std::string console_;
    bool stdin_open_ = true;
};

}  // namespace host
