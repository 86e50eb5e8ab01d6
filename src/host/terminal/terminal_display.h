#pragma once
// The show in the terminal it was started from, at the show's own pace: the
// machine runs on the real clock and waits here, on the keyboard, between
// retraces. The terminal never holds it up: screenfuls are written without
// blocking, and a new picture waits only for the last one to be taken (the
// ones in between are dropped). Typed keys go to the machine's keyboard
// buffer. What the program prints is kept while the pictures are up and
// written to the restored terminal at the end, so the credits stay on screen
// as ordinary text.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "host/terminal/terminal.h"
#include "host/terminal/terminal_byte_budget.h"
#include "host/terminal/terminal_cell_picture.h"
#include "host/terminal/terminal_keys.h"
#include "host/terminal/terminal_pixel_picture.h"
#include "host/terminal/terminal_screen.h"
#include "host/terminal/terminal_session.h"
#include "monitor/frame_change.h"
#include "pc/display.h"
#include "pc/paused_seek.h"

namespace pc {
class RealClock;
}  // namespace pc

namespace host {

class TerminalDisplay final : public pc::LiveDisplay {
public:
    // Takes the terminal; throws FrontEndError when standard output is not
    // one. The colours are the ones asked for, or automatic.
    explicit TerminalDisplay(const TerminalSettings& settings);
    ~TerminalDisplay() override;

    void attached(pc::Machine& machine) override;
    void scan_out(const pc::ScanOut& frame) override;
    void idle_until(std::chrono::steady_clock::time_point deadline) override;
    void finish(int status) override;
    void abandon() override;

    // After the end, with the terminal given back, while the run's files are
    // finished: until `deadline`, what is typed is taken and dropped
    // unechoed (TerminalSession::quiet_typing). A signal ends the wait early.
    void answer_while_finishing(std::chrono::steady_clock::time_point deadline);

private:
    using Steady = std::chrono::steady_clock;
    void follow_terminal(Steady::time_point now);
    void draw_if_due(Steady::time_point now, Steady::time_point deadline);
    std::string draw(const TerminalSize& size);
    Steady::time_point next_draw_time(Steady::time_point now);
    void read_keys();
    // A key the terminal keeps for itself (pause, step, seek); false for
    // one that goes to the program as typed.
    bool handle_key(TerminalKey key);
    void toggle_pause();
    void seek(pc::SeekStep step);
    bool paused() const;
    // The last line while paused: the retrace, its time and the keys.
    std::string paused_line(int columns) const;
    void give_back();

    // What the monitor shows now, kept so that it can be drawn later (and
    // again when the terminal changes its size).
    struct Shown {
        std::uint8_t mode = 0;
        std::vector<std::uint8_t> memory;  // the picture's pixels or the text page
        pc::Palette palette{};
    };

    TerminalGraphics graphics_;
    TerminalColours colours_;
    TerminalSession session_;
    pc::Machine* machine_ = nullptr;
    pc::RealClock* clock_ = nullptr;
    FrameChange change_;
    std::uint64_t shown_retrace_ = 0;  // the retrace of the picture kept in shown_
    Shown shown_;
    bool waiting_ = false;     // a picture not drawn yet
    bool screen_lost_ = true;  // what the terminal shows is not known
    std::uint8_t drawn_mode_ = 0;
    PixelMode drawn_pixels_ = PixelMode::symbols;
    Steady::time_point next_draw_{};
    Steady::duration draw_cost_{};  // what the last picture took to draw
    ByteBudget budget_;
    TerminalScreen screen_;
    CellPicture cell_picture_;
    PixelPicture pixel_picture_;
    std::string console_;
    bool stdin_open_ = true;
    bool output_open_ = true;
};

}  // namespace host
