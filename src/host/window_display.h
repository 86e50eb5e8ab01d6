#pragma once
// The live window: the program's picture on the desktop at each retrace, the
// desktop's keyboard as the PC's, and the window's own keys (full screen,
// screenshot). The machine sleeps here between retraces, so the window's
// events are handled while the program waits and nothing ever spins.
#include <SDL_events.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "host/frame_change.h"
#include "host/frame_image.h"
#include "host/window_pacing_log.h"
#include "host/window_presenter.h"
#include "pc/display.h"

namespace pc {
class Machine;
}

namespace host {

struct WindowDisplaySettings {
    std::string program_name;  // names the window and its screenshots
    int scale = 2;
    bool fullscreen = false;
    std::optional<std::filesystem::path> pacing_log;
    std::string title;  // the window's; empty: made from program_name
};

class WindowDisplay final : public pc::LiveDisplay {
public:
    // Throws FrontEndError when the window or the pacing log cannot be opened.
    explicit WindowDisplay(const WindowDisplaySettings& settings);

    void attached(pc::Machine& machine) override;
    void scan_out(const pc::ScanOut& frame) override;
    void idle_until(std::chrono::steady_clock::time_point deadline) override;
    void finish(int status) override;
    void abandon() override;

private:
    void handle_pending_events();
    void handle(const SDL_Event& event);
    void handle_key(const SDL_KeyboardEvent& key);
    void save_screenshot() const;

    std::string program_name_;
    WindowPresenter presenter_;
    std::unique_ptr<PacingLog> pacing_log_;
    pc::Machine* machine_ = nullptr;
    FrameChange change_;
    IndexedImage picture_;  // what the window shows, for screenshots
    std::uint64_t picture_retrace_ = 0;
    bool idled_since_scan_out_ = false;
};

}  // namespace host
