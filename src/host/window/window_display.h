#pragma once
// The live window: the program's picture on the desktop at each retrace, the
// desktop's keyboard as the PC's, and the window's own keys (full screen,
// screenshot, pause and step). The machine sleeps here between retraces, so
// the window's events are handled while the program waits and nothing ever
// spins.
#include <SDL_events.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "host/window/window.h"
#include "host/window/window_keys.h"
#include "host/window/window_pacing_log.h"
#include "host/window/window_presenter.h"
#include "host/window/window_x11.h"
#include "monitor/frame_change.h"
#include "monitor/frame_image.h"
#include "pc/display.h"
#include "pc/paused_seek.h"

namespace pc {
class Machine;
class RealClock;
}  // namespace pc

namespace host {

// The window's title (`title`: the program's) with its keys, while paused,
// and once the program has ended.
std::string running_title(const std::string& title);
std::string paused_title(const std::string& title, std::uint64_t retrace);
std::string ended_title(const std::string& title, int status);
// The same laid over the window, where a full screen or a desktop with no
// window manager shows no title.
std::string running_hint();
std::string paused_hint(std::uint64_t retrace);
std::string ended_hint(int status);
// Once the program has ended while `what` ("the recording") is still being
// written, `percent` of it; `closing`: the window was asked to close meanwhile.
std::string finishing_title(const std::string& title, const std::string& what, int percent, bool closing);
std::string finishing_hint(const std::string& what, int percent, bool closing);

class WindowDisplay final : public pc::LiveDisplay {
public:
    // Throws FrontEndError when the window or the pacing log cannot be opened.
    explicit WindowDisplay(const WindowSettings& settings);
    ~WindowDisplay() override;
    WindowDisplay(const WindowDisplay&) = delete;
    WindowDisplay& operator=(const WindowDisplay&) = delete;

    void attached(pc::Machine& machine) override;
    void scan_out(const pc::ScanOut& frame) override;
    void idle_until(std::chrono::steady_clock::time_point deadline) override;
    void finish(int status) override;
    void abandon() override;

    // After the program has ended with `status` and every output is finished:
    // the last screen stays, as the PC left it under the DOS prompt, until a
    // key, a click or the window is closed. Returns the status the process
    // ends with: the program's own, or 128 + n for a signal meanwhile.
    int keep_last_screen(int status);

    // After the end, while the run's files are still being written (`what`,
    // `done` of it, 0 to 1): the last picture stays and the desktop is
    // answered until `deadline`. What would close the window at the last
    // screen (a close, a key, a click) asks it to close once they are
    // written: keep_last_screen then returns at once. A stop still stops.
    void answer_while_finishing(std::chrono::steady_clock::time_point deadline, const std::string& what, double done);

private:
    // At the last screen, or while the files are finished: true when `event`
    // asks the window to close; the others it answers itself.
    bool after_end_event(const SDL_Event& event);
    // Takes the desktop's events where there can be some; true when one
    // changed what the machine waits for, the rest left for the next look.
    // The connection is read for signs of them only if `read_connection`.
    bool handle_pending_events(bool read_connection = true);
    bool events_may_wait(bool read_connection) const;
    // Returns true when the event changes what the machine waits for (the
    // clock held, released or stepped, a stop).
    bool handle(const SDL_Event& event);
    bool handle_key(const SDL_KeyboardEvent& key);
    // The program sees a key come up only where it saw it go down.
    void handle_key_release(SDL_Scancode code);
    // Whether `frame` shows anything other than the retrace before it.
    bool picture_changed(const pc::ScanOut& frame);
    void toggle_pause();
    // Shows the retrace `step` goes to while paused; true when the machine must look again.
    bool seek(pc::SeekStep step);
    void save_screenshot() const;

    std::string program_name_;
    std::string title_;
    WindowPresenter presenter_;
    DesktopEvents desktop_events_;
    std::chrono::steady_clock::time_point last_look_{};
    std::unique_ptr<PacingLog> pacing_log_;
    pc::Machine* machine_ = nullptr;
    pc::RealClock* clock_ = nullptr;
    FrameChange change_;
    std::optional<std::uint64_t> looked_at_;  // the last retrace change_ stands for
    KeyOwners key_owners_;
    IndexedImage picture_;  // what the window shows, for screenshots
    std::uint64_t picture_retrace_ = 0;
    std::uint64_t present_from_ = 0;  // while paused, no earlier retrace is shown
    bool unpresented_ = false;        // picture_ is passed on the way, not shown yet
    bool idled_since_scan_out_ = false;
    bool ended_ = false;
    bool close_asked_ = false;          // while the files were finished
    std::optional<std::chrono::steady_clock::time_point> finishing_since_;  // the wait for the files began
    std::optional<int> finishing_shown_;  // the percent the title and the hint say
};

}  // namespace host
