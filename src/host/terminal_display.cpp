/*
 * Shows the machine's frames in the terminal and feeds typed bytes back as keystrokes. scan_out()
 * copies a changed frame into shown_ and marks it undrawn; draw_if_due() draws it at once or
 * leaves it for idle_until(), which sleeps until the deadline, the next due drawing or a key. A
 * newer frame replaces one still waiting, so a slow terminal skips pictures instead of falling
 * behind. Console text collects in console_ while the session is active, and give_back() prints
 * it.
 */
#include "host/terminal_display.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string_view>

#include "pc/hardware_numbers.h"
#include "pc/machine.h"
#include "pc/video_card.h"

namespace host {
namespace {

// A terminal takes a screenful of coloured cells at a time; more often than
// this only fills the line to it (over a network, above all).
constexpr auto draw_interval = std::chrono::milliseconds(40);

// The PC scan code of the key that types `c`, where there is an obvious one.
std::uint8_t scan_code_of(unsigned char c) {
    // Neighbouring keys in a row have consecutive scan codes, so the position is added to the
    // row's first code: "e" is at 2 in the second row, 0x10 + 2 = 0x12. Both arrays must keep the
    // same order.
    static constexpr std::string_view rows[] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static constexpr std::uint8_t first_code[] = {0x02, 0x10, 0x1E, 0x2C};
    const unsigned char lower = (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
    for (std::size_t r = 0; r < 4; ++r)
        if (const auto at = rows[r].find(static_cast<char>(lower)); at != std::string_view::npos)
            return static_cast<std::uint8_t>(first_code[r] + at);
    switch (c) {
        case ' ': return pc::scan_space;
        case '\r':
        case '\n': return pc::scan_enter;
        case 0x1B: return pc::scan_escape;
        // Terminals differ in which of these two bytes the Backspace key sends.
        case 0x7F:
        case 0x08: return pc::scan_backspace;
        case '\t': return pc::scan_tab;
        default: return 0;
    }
}

}  // namespace

TerminalDisplay::TerminalDisplay(TerminalGraphics graphics) : graphics_(graphics) {}

TerminalDisplay::~TerminalDisplay() { give_back(); }

void TerminalDisplay::attached(pc::Machine& machine) {
    machine_ = &machine;
    // The sink holds a pointer to this display, which must therefore outlive any printing through
    // it.
    machine.set_console_sink([this](std::string_view text) {
        if (session_.active())
            console_.append(text);
        else
            TerminalSession::write(text);
    });
}

void TerminalDisplay::scan_out(const pc::ScanOut& frame) {
    if (!session_.active() || !change_.changed(frame)) return;
    // Kept as copies, because a resize may need the picture again long after this call.
    shown_.mode = frame.mode;
    shown_.palette = *frame.palette;
    if (frame.mode == pc::mode_320x200x256)
        shown_.picture = frame_image(frame);
    else
        shown_.text.assign(frame.memory.begin(), frame.memory.end());
    drawn_ = false;
    draw_if_due(Steady::now());
}

void TerminalDisplay::draw_if_due(Steady::time_point now) {
    // Checked before the early return below, so that a picture already drawn is drawn again in its
    // new place, without waiting out the interval. The clear removes what the old placing left.
    if (TerminalSession::take_resize()) {
        TerminalSession::write("\x1b[0m\x1b[2J");
        drawn_ = false;
        next_draw_ = now;
    }
    // Mode 0 is the initial value: no frame has been kept yet.
    if (drawn_ || now < next_draw_ || shown_.mode == 0) return;
    const TerminalSize size = session_.size();
    if (shown_.mode == pc::mode_320x200x256) {
        const char* const* environment = environ;
        const PixelMode mode = choose_pixel_mode(graphics_, size, environment);
        TerminalSession::write(draw_picture(shown_.picture, picture_area(size), mode, size));
    } else {
        pc::ScanOut page;
        page.mode = shown_.mode;
        page.memory = shown_.text;
        page.palette = &shown_.palette;
        TerminalSession::write(draw_text_page(page, size));
    }
    drawn_ = true;
    // Counted from the start of the drawing: a frame that comes 10 ms later waits another 30 ms.
    next_draw_ = now + draw_interval;
}

void TerminalDisplay::read_keys() {
    unsigned char bytes[64];
    const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
        // A closed input would report itself ready each time, and the wait would turn into a busy
        // loop.
        stdin_open_ = false;  // nothing more will be typed
        return;
    }
    if (!machine_) return;
    // After an interrupted read n is negative and the loop does nothing. A byte without a known
    // scan code is still passed on, with scan code 0.
    for (ssize_t i = 0; i < n; ++i) machine_->keyboard().press(pc::Keystroke{scan_code_of(bytes[i]), bytes[i]});
}

void TerminalDisplay::idle_until(Steady::time_point deadline) {
    for (;;) {
        const auto now = Steady::now();
        draw_if_due(now);
        if (now >= deadline) return;
        // Wake for the deadline, or for a picture that waits to be drawn.
        const auto wake = (!drawn_ && next_draw_ < deadline) ? next_draw_ : deadline;
        const auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(wake - now);
        // The nanoseconds must stay below one second: 1,500,000,000 is split into 1 s and
        // 500,000,000 ns.
        timespec timeout{static_cast<std::time_t>(wait.count() / 1'000'000'000), static_cast<long>(wait.count() % 1'000'000'000)};
        pollfd key{STDIN_FILENO, POLLIN, 0};
        const bool watch_keys = session_.reads_keys() && stdin_open_;
        // With a count of 0 the call is a plain sleep that a signal can still end.
        const int ready = ppoll(&key, watch_keys ? 1 : 0, &timeout, nullptr);
        if (ready < 0) {
            if (errno == EINTR) return;  // a signal: let the machine see whether it must stop
            continue;
        }
        if (ready > 0) {
            // Tested before the hang-up, so bytes still waiting are read first. Returning early
            // lets the machine act on the key before the deadline.
            if (key.revents & POLLIN) {
                read_keys();
                return;
            }
            stdin_open_ = false;  // hung up or in error
        }
    }
}

void TerminalDisplay::give_back() {
    if (!session_.active()) return;
    session_.restore();
    TerminalSession::write(console_);
    // Emptied so that a later call cannot print the same text twice.
    console_.clear();
}

void TerminalDisplay::finish(int) { give_back(); }

void TerminalDisplay::abandon() { give_back(); }

}  // namespace host
