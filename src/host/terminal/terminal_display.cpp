#include "host/terminal/terminal_display.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string_view>

#include "host/terminal/terminal_colours.h"
#include "host/terminal/terminal_keys.h"
#include "host/terminal/terminal_text_page.h"
#include "pc/hardware_numbers.h"
#include "pc/machine.h"
#include "pc/paused_seek.h"
#include "pc/video_card.h"

namespace host {
namespace {

// A terminal takes a screenful at a time; more often than this only fills
// the line to it.
constexpr auto draw_interval = std::chrono::milliseconds(40);
// What a link to a terminal carries with room to spare (an SSH connection,
// a terminal emulator that must parse it all and stay responsive).
constexpr double bytes_per_second = 950'000;
constexpr double reserve_bytes = 200'000;
// A picture is drawn in a wait only when twice what the last one took is
// left of it, and no less than the shortest room; a last picture that took
// long (the process was made to wait, say) asks for no more than the longest.
constexpr auto shortest_room = std::chrono::milliseconds(2);
constexpr auto longest_room = std::chrono::milliseconds(8);
// Each picture is one synchronized update: the terminal shows it once it has
// all of it, so a picture is never seen half over the one before.
constexpr std::string_view begin_update = "\x1b[?2026h", end_update = "\x1b[?2026l";

const char* graphics_name(TerminalGraphics graphics) {
    switch (graphics) {
        case TerminalGraphics::sixels: return "sixels";
        case TerminalGraphics::kitty: return "kitty";
        case TerminalGraphics::symbols: return "symbols";
        case TerminalGraphics::automatic: break;
    }
    return "auto";
}

timespec timespec_of(std::chrono::steady_clock::duration wait) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
    return {static_cast<std::time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

}  // namespace

TerminalDisplay::TerminalDisplay(const TerminalSettings& settings)
    : graphics_(settings.graphics),
      colours_(terminal_colours(settings.colours, environ)),
      budget_(bytes_per_second, reserve_bytes) {
    // Said before the terminal is taken, so that it stays on the main screen.
    const PixelModeChoice choice = choose_pixel_mode(graphics_, session_.size(), environ);
    if (!choice.refused.empty())
        std::fprintf(stderr, "%s: --terminal-graphics %s: %s; drawing with coloured blocks instead\n",
                     program_invocation_short_name, graphics_name(graphics_), choice.refused.c_str());
    session_.take();
}

TerminalDisplay::~TerminalDisplay() { give_back(); }

void TerminalDisplay::attached(pc::Machine& machine) {
    // Again for each machine that plays the run after going back in it.
    machine_ = &machine;
    clock_ = machine.real_clock();
    machine.set_console_sink([this](std::string_view text) {
        if (session_.active())
            console_.append(text);
        else
            TerminalSession::write(text);
    });
}

void TerminalDisplay::scan_out(const pc::ScanOut& frame) {
    if (!session_.active()) return;
    shown_retrace_ = frame.retrace;
    if (change_.changed(frame)) {
        shown_.mode = frame.mode;
        shown_.palette = *frame.palette;
        shown_.memory.assign(frame.memory.begin(), frame.memory.end());
        waiting_ = true;
    }
    // Paused, the last line follows the retrace a step or a seek came to.
    if (paused()) waiting_ = true;
    // Drawn and written later, while the machine waits: work here adds its
    // time to the program's, and a program that reads the tick count just
    // after a retrace would see the next tick and wait one tick more.
}

void TerminalDisplay::follow_terminal(Steady::time_point now) {
    if (session_.follow_job_control() || TerminalSession::take_resize()) {
        screen_lost_ = true;
        waiting_ = shown_.mode != 0;
        next_draw_ = now;
    }
    if (session_.holds() && output_open_ && !session_.output().idle()) output_open_ = session_.output().send_some();
}

TerminalDisplay::Steady::time_point TerminalDisplay::next_draw_time(Steady::time_point now) {
    return std::max(next_draw_, budget_.ready_at(now));
}

void TerminalDisplay::draw_if_due(Steady::time_point now, Steady::time_point deadline) {
    if (!waiting_ || !session_.holds() || !output_open_ || !session_.output().idle()) return;
    if (now < next_draw_time(now)) return;
    // Only where the wait leaves room for it, so that the machine wakes on time.
    if (deadline - now < std::clamp<Steady::duration>(2 * draw_cost_, shortest_room, longest_room)) return;
    std::string bytes = draw(usable_size(session_.size()));
    if (!bytes.empty()) bytes = std::string(begin_update) + bytes + std::string(end_update);
    // Whatever way the terminal is given back, the image it holds goes with it.
    session_.set_before_leaving(pixel_picture_.take_down());
    draw_cost_ = Steady::now() - now;
    waiting_ = false;
    next_draw_ = now + draw_interval;
    budget_.spend(bytes.size(), now);
    session_.output().queue(bytes);
    output_open_ = session_.output().send_some();
}

std::string TerminalDisplay::draw(const TerminalSize& size) {
    PixelMode pixels = PixelMode::symbols;
    if (shown_.mode == pc::mode_320x200x256) pixels = choose_pixel_mode(graphics_, size, environ).mode;
    if (shown_.mode != drawn_mode_ || pixels != drawn_pixels_) screen_lost_ = true;
    drawn_mode_ = shown_.mode;
    drawn_pixels_ = pixels;

    if (pixels != PixelMode::symbols) {
        std::string out = screen_lost_ ? "\x1b[0m\x1b[2J" : "";
        screen_.forget();
        screen_lost_ = false;
        out += pixel_picture_.draw(shown_.memory, expand_palette(shown_.palette), picture_area(size), pixels, size, colours_);
        // Over the picture's bottom, if it reaches there; going on clears it.
        if (paused())
            out += "\x1b[" + std::to_string(size.rows) + ";1H\x1b[0m\x1b[7m" + paused_line(size.columns) + "\x1b[0m";
        return out;
    }
    if (screen_lost_) screen_.forget();
    screen_lost_ = false;
    CellGrid grid(size.columns, size.rows);
    if (shown_.mode == pc::mode_320x200x256)
        cell_picture_.draw(shown_.memory, expand_palette(shown_.palette), picture_area(size), grid);
    else
        text_page_cells(shown_.memory, shown_.palette, grid);
    if (paused() && grid.rows() > 0) {
        const std::string line = paused_line(grid.columns());
        for (int column = 0; column < grid.columns(); ++column)
            grid.at(column, grid.rows() - 1) =
                Cell{column < static_cast<int>(line.size()) ? static_cast<char32_t>(line[static_cast<std::size_t>(column)]) : U' ',
                     rgb_colour(0, 0, 0), rgb_colour(0xAA, 0xAA, 0xAA)};
    }
    bring_down_colours(grid, colours_);
    std::string out = pixel_picture_.take_down();
    pixel_picture_.forget_shown();
    return out + screen_.update(grid);
}

void TerminalDisplay::read_keys() {
    unsigned char bytes[64];
    const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
        stdin_open_ = false;  // nothing more will be typed
        return;
    }
    if (!machine_) return;
    const pc::Time release_at = terminal_release_time(machine_->now());
    const std::span<const unsigned char> typed(bytes, static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < typed.size();) {
        if (const auto sequence = terminal_key_at(typed.subspan(i)); sequence && handle_key(sequence->key)) {
            i += sequence->length;
            continue;
        }
        // A paused PC takes no keys: what is typed then would act only later, unseen.
        if (!paused()) machine_->keyboard().tap(terminal_keystroke(typed[i]), release_at);
        ++i;
    }
}

bool TerminalDisplay::paused() const { return clock_ && clock_->held(); }

bool TerminalDisplay::handle_key(TerminalKey key) {
    if (key == TerminalKey::f9) {
        toggle_pause();
        return true;
    }
    if (!paused()) return false;
    switch (key) {
        case TerminalKey::f10:
        case TerminalKey::right: seek(pc::SeekStep::retrace_on); break;
        case TerminalKey::left: seek(pc::SeekStep::retrace_back); break;
        case TerminalKey::page_down: seek(pc::SeekStep::second_on); break;
        case TerminalKey::page_up: seek(pc::SeekStep::second_back); break;
        case TerminalKey::home: seek(pc::SeekStep::to_start); break;
        case TerminalKey::f9: break;
    }
    return true;
}

void TerminalDisplay::toggle_pause() {
    if (!clock_ || !machine_) return;
    if (clock_->held()) {
        clock_->release();
        // The last line goes with the next picture; over pixels, by drawing all anew.
        if (drawn_pixels_ != PixelMode::symbols) screen_lost_ = true;
    } else {
        clock_->hold();
    }
    waiting_ = shown_.mode != 0;
}

void TerminalDisplay::seek(pc::SeekStep step) {
    pc::seek_while_paused(*machine_, pc::seek_target(machine_->retraces_shown(), step));
}

std::string TerminalDisplay::paused_line(int columns) const {
    std::string line = " Paused at " + pc::show_time_text(shown_retrace_) + " (retrace " + std::to_string(shown_retrace_) +
                       ")  F9 go on  Left/Right a retrace  PgUp/PgDn a second  Home start";
    if (columns >= 0 && line.size() > static_cast<std::size_t>(columns)) line.resize(static_cast<std::size_t>(columns));
    return line;
}

void TerminalDisplay::idle_until(Steady::time_point deadline) {
    for (;;) {
        const auto now = Steady::now();
        follow_terminal(now);
        draw_if_due(now, deadline);
        if (now >= deadline) return;
        // Wake for the deadline, for a picture that waits to be drawn, or
        // when the terminal takes more of what is queued.
        auto wake = deadline;
        TerminalOutput& output = session_.output();
        const bool sending = session_.holds() && output_open_ && !output.idle();
        if (waiting_ && session_.holds() && output_open_ && !sending) {
            // A picture due now but with no room in this wait is drawn in the next one.
            if (const auto due = next_draw_time(now); due > now) wake = std::min(wake, due);
        }
        pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {output.fd(), POLLOUT, 0}};
        nfds_t count = 0;
        const bool watch_keys = session_.reads_keys() && stdin_open_;
        if (watch_keys) ++count;
        pollfd* first = watch_keys ? &watched[0] : &watched[1];
        if (sending) ++count;
        // Waking a little late costs the program nothing: the machine's clock
        // ends each wait at the moment waited for.
        const auto sleep = wake - now;
        const timespec timeout = timespec_of(std::max(Steady::duration::zero(), sleep));
        const int ready = ppoll(first, count, &timeout, nullptr);
        if (ready < 0) {
            if (errno == EINTR) return;  // a signal: let the machine see whether it must stop
            continue;
        }
        if (ready == 0) continue;
        if (watch_keys && (watched[0].revents & POLLIN)) {
            read_keys();
            return;
        }
        if (watch_keys && (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL))) stdin_open_ = false;
        if (sending && (watched[1].revents & (POLLHUP | POLLERR | POLLNVAL))) output_open_ = false;  // the terminal has gone
    }
}

void TerminalDisplay::give_back() {
    if (!session_.active()) return;
    session_.end();
    session_.output().write_within(console_, Steady::now() + std::chrono::milliseconds(500));
    console_.clear();
}

void TerminalDisplay::answer_while_finishing(Steady::time_point deadline) {
    give_back();
    session_.quiet_typing();
    for (;;) {
        const auto now = Steady::now();
        if (now >= deadline) return;
        const timespec timeout = timespec_of(deadline - now);
        pollfd typed{STDIN_FILENO, POLLIN, 0};
        const int ready = ppoll(&typed, stdin_open_ && session_.typing_quiet() ? 1 : 0, &timeout, nullptr);
        if (ready < 0 && errno == EINTR) return;  // the machine looks at why
        if (ready > 0 && (typed.revents & POLLIN)) stdin_open_ = TerminalSession::drop_typed();
        if (ready > 0 && (typed.revents & (POLLHUP | POLLERR | POLLNVAL))) stdin_open_ = false;
    }
}

void TerminalDisplay::finish(int) { give_back(); }

void TerminalDisplay::abandon() { give_back(); }

}  // namespace host
