#pragma once
// The page around the program: its clock, its events, its canvas. The other
// side of each call is in page/page.js.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace web::page {

// performance.now(), in milliseconds.
double now_ms();

// Lets the browser run for `ms` milliseconds; the program's stack waits.
void sleep_ms(double ms);

enum class EventKind : int {
    key = 1,        // a key the PC sees: `code` is KeyboardEvent.code
    pause = 2,      // the person paused the show
    resume = 3,     // ... and let it go on
    hidden = 4,     // the tab went to the background
    visible = 5,    // ... and came back
    step = 6,       // one retrace on, while paused
    stop = 7,       // the page starts another show in place of this one
    key_up = 8,     // a key the PC saw go down is let go: `code` as for `key`
    seek_by = 9,    // while paused: `amount` retraces on, or back when negative
    seek_to = 10,   // while paused: to retrace `amount`
};

struct Event {
    EventKind kind;
    double at_ms = 0;  // when it happened, on now_ms()'s clock
    std::string code;
    std::uint32_t modifiers = 0;
    std::int64_t amount = 0;
    // Counts the page's pauses, steps and seeks, so that the page knows
    // which of them the program's word on where it stands answers.
    std::uint32_t serial = 0;
};

// The oldest event the page has queued for the program, if any.
std::optional<Event> next_event();

// A new picture for the canvas, drawn in the next animation frame: RGBA
// pixels of `width` x `height`, shown at retrace `retrace` due at `due_ms`.
void present(std::uint64_t retrace, double due_ms, int width, int height, std::span<const std::uint8_t> rgba);

// A paused show stands at retrace `retrace`, after the page's command
// `serial`; the show has run as far as `furthest` (or its keys can take it
// there again).
void held(std::uint64_t retrace, std::uint64_t furthest, std::uint32_t serial);

// The program has ended with `status` (none when it was stopped); what it
// printed while no text page showed it.
void ended(std::optional<int> status, std::string_view unseen_output);

// The picture file the page fetched (or the person chose) for the program.
std::optional<std::vector<std::uint8_t>> picture_file();

// The program takes the canvas with this picture; or it will not play it,
// for the reason given, and the show already on the page goes on.
void picture_accepted();
void picture_refused(std::string_view reason);

}  // namespace web::page
