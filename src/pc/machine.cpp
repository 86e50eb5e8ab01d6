#include "pc/machine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "pc/guest_globals.h"

namespace pc {
namespace {

std::atomic<int> stop_status{0};
// A stop asked of one run never reaches the next.
const OnGuestReload stop_request_at_reload{[] { stop_status.store(0, std::memory_order_relaxed); }};

void write_stdout(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace

void request_stop(int status) { stop_status.store(status == 0 ? -1 : status, std::memory_order_relaxed); }
void clear_stop_request() { stop_status.store(0, std::memory_order_relaxed); }

Machine::Machine(MachineConfig config)
    : config_(std::move(config)),
      memory_(config_.conventional_memory),
      files_(config_.current_directory),
      console_sink_(write_stdout) {
    if (config_.real_time)
        clock_ = std::make_unique<RealClock>([this](RealClock::SteadyTime until) { sleep_live(until); });
    else
        clock_ = std::make_unique<VirtualClock>();
    keyboard_.use_clock(*clock_);
}

Machine::~Machine() {
    if (detail::booted_machine == this) detail::booted_machine = nullptr;
}

void Machine::attach(Display& display) {
    displays_.push_back(&display);
    display.attached(*this);
}

void Machine::detach(Display& display) { std::erase(displays_, &display); }

void Machine::sleep_live(RealClock::SteadyTime until) {
    if (live_)
        live_->idle_until(until);
    else
        sleep_until_or_signal(until);
}

void Machine::check_stop() {
    const int status = stop_status.load(std::memory_order_relaxed);
    if (status != 0) throw ProgramStopped{status < 0 ? 0 : status};
    if (rewind_to_) throw ProgramRewound{*rewind_to_};
}

ScanOut Machine::scan_out_now(std::uint64_t retrace, const Palette& palette) const {
    ScanOut frame;
    frame.retrace = retrace;
    frame.time = timeline::retrace_start(retrace);
    frame.mode = video_.mode();
    frame.palette = &palette;
    if (frame.mode == mode_320x200x256) {
        frame.memory = std::span<const std::uint8_t>(video_.graphics().data(), graphics_bytes);
    } else {
        frame.memory = video_.text_page();
        frame.cursor_column = video_.cursor_column();
        frame.cursor_row = video_.cursor_row();
    }
    return frame;
}

void Machine::deliver_scan_out() {
    const std::uint64_t n = next_retrace_++;
    const bool same_as_previous = !ran_since_scan_out_;
    ran_since_scan_out_ = false;
    if (displays_.empty()) return;
    const Palette palette = video_.dac().through_mask();
    ScanOut frame = scan_out_now(n, palette);
    frame.same_as_previous = same_as_previous;
    for (Display* display : displays_) display->scan_out(frame);
}

void Machine::catch_up() {
    // Every platform call that can show anything comes here first.
    ran_since_scan_out_ = true;
    if (!clock_->is_real_time()) return;
    const Time now = clock_->now();
    while (timeline::retrace_start(next_retrace_) <= now) deliver_scan_out();
}

bool Machine::unseen_until(Time t) const {
    return t < timeline::next_retrace_start(clock_->now()) && t < keyboard_.next_due();
}

bool Machine::wait_for(Time t) {
    // Front ends take their pictures and hand over keys at retrace starts,
    // and look at their events only while the machine sleeps for one; stop
    // requests are seen at every platform call. So between two retrace
    // starts nothing the program does can be seen and nothing from outside
    // can reach it: such a wait ends at once, as on the virtual clock, and
    // the host wakes at most once a retrace. The wait for the retrace start
    // (or past it) sleeps until it comes, so each picture is still shown at
    // its moment, and the program sees the very moments it would have.
    return unseen_until(t) ? clock_->pass_to(t) : clock_->wait_until(t);
}

void Machine::run_until(Time t) {
    // Asked from outside a platform call too: after the program's end, say,
    // whose last drawing no platform call followed.
    ran_since_scan_out_ = true;
    if (displays_.empty()) {
        // Nobody to show the retraces to: one wait, and the count moves on.
        while (!wait_for(t)) check_stop();
        check_stop();
        next_retrace_ = std::max(next_retrace_, static_cast<std::uint64_t>(t / timeline::frame_period) + 1);
        ++epoch_;
        return;
    }
    for (;;) {
        const Time next_scan = timeline::retrace_start(next_retrace_);
        const Time step = next_scan <= t ? next_scan : t;
        while (!wait_for(step)) check_stop();
        check_stop();
        if (step != next_scan) break;
        deliver_scan_out();
        if (next_scan == t) break;
    }
    ++epoch_;
}

template <typename ValueAt, typename NextChange>
std::uint32_t Machine::poll(Poll& state, ValueAt value_at, NextChange next_change) {
    const Time now = clock_->now();
    std::uint32_t value = value_at(now);
    if (value == state.last_value && epoch_ == state.epoch) {
        if (++state.repeats >= 2) {
            const Time change = next_change(now);
            run_until(change);
            // On the real clock the wake-up may come late; the spinning loop
            // would have seen the change as it happened.
            value = value_at(change);
            state.repeats = 0;
        }
    } else {
        state.repeats = 0;
    }
    state.last_value = value;
    state.epoch = epoch_;
    return value;
}

std::uint16_t Machine::tick_count_at(Time t) const {
    return static_cast<std::uint16_t>(config_.tick_start + timeline::ticks_elapsed(t));
}

std::uint8_t Machine::in(std::uint16_t port) {
    check_stop();
    catch_up();
    Dac& dac = video_.dac();
    switch (port) {
        case port_input_status_1:
            return static_cast<std::uint8_t>(poll(
                retrace_poll_, [](Time t) { return timeline::in_retrace(t) ? std::uint32_t{status_vertical_retrace} : 0u; },
                [](Time t) { return timeline::next_retrace_edge(t); }));
        case port_keyboard_data:
            return static_cast<std::uint8_t>(poll(
                keyboard_port_poll_,
                [this](Time t) {
                    keyboard_.deliver_due(t);
                    return std::uint32_t{keyboard_.last_code()};
                },
                [this](Time t) { return next_key_chance(t); }));
        case port_dac_pixel_mask: return dac.mask();
        case port_dac_write_index: return dac.write_index();
        case port_dac_data: return dac.read_data();
        default: return 0xFF;  // nothing answers on an unused port
    }
}

void Machine::out(std::uint16_t port, std::uint8_t value) {
    check_stop();
    catch_up();
    Dac& dac = video_.dac();
    switch (port) {
        case port_dac_pixel_mask: dac.write_mask(value); break;
        case port_dac_read_index: dac.set_read_index(value); break;
        case port_dac_write_index: dac.set_write_index(value); break;
        case port_dac_data: dac.write_data(value); break;
        default: break;
    }
}

void Machine::set_video_mode(std::uint8_t mode) {
    check_stop();
    catch_up();
    video_.set_mode(mode);
}

std::uint16_t Machine::read_tick_count() {
    check_stop();
    catch_up();
    return static_cast<std::uint16_t>(poll(
        tick_poll_, [this](Time t) { return std::uint32_t{tick_count_at(t)}; },
        [](Time t) { return timeline::next_tick(t); }));
}

Time Machine::next_key_chance(Time t) const { return std::min(keyboard_.next_due(), timeline::next_retrace_edge(t)); }

bool Machine::key_waiting() {
    check_stop();
    catch_up();
    keyboard_.deliver_due(clock_->now());
    // Only read_key takes a keystroke out, so while one waits the answer
    // stays; a program may ask as often as it likes.
    if (keyboard_.waiting()) {
        key_poll_ = Poll{};
        return true;
    }
    // Asked again and again with nothing in between, "no key" is a register
    // the program spins on: time moves on to the next moment the answer can
    // change, so a program that waits for a key does wait, on either clock,
    // without burning the host's CPU.
    const auto key_state_at = [this](Time t) {
        keyboard_.deliver_due(t);
        return keyboard_.waiting() ? 1u : 0u;
    };
    return poll(key_poll_, key_state_at, [this](Time t) { return next_key_chance(t); }) != 0;
}

Keystroke Machine::read_key() {
    check_stop();
    catch_up();
    for (;;) {
        keyboard_.deliver_due(clock_->now());
        if (const std::optional<Keystroke> key = keyboard_.take()) return *key;
        // A front end hands over what was typed while the machine waits for
        // a retrace, so the wait goes to the next retrace's start or the
        // next scheduled key, whichever comes first.
        run_until(std::min(keyboard_.next_due(), timeline::next_retrace_start(clock_->now())));
    }
}

std::optional<Keystroke> Machine::peek_key() {
    check_stop();
    catch_up();
    keyboard_.deliver_due(clock_->now());
    return keyboard_.peek();
}

bool Machine::key_held(std::uint8_t scan_code) {
    check_stop();
    catch_up();
    // The key asked about is part of the answer, so a program that asks
    // about one key after another is not taken for one spinning on a key.
    const auto held_at = [this, scan_code](Time t) {
        keyboard_.deliver_due(t);
        return std::uint32_t{scan_code} << 1 | (keyboard_.held(scan_code) ? 1u : 0u);
    };
    return (poll(key_held_poll_, held_at, [this](Time t) { return next_key_chance(t); }) & 1u) != 0;
}

std::uint8_t* Machine::allocate(std::uint32_t bytes) { return memory_.allocate(bytes); }
void Machine::release(std::uint8_t* block) { memory_.release(block); }
int Machine::open_file(std::string_view name) { return files_.open(name); }
bool Machine::file_exists(std::string_view name) { return files_.exists(name); }
void Machine::close_file(int handle) { files_.close(handle); }
bool Machine::seek_file_from_end(int handle, std::int64_t offset) { return files_.seek_from_end(handle, offset); }

void Machine::print(std::string_view text) {
    check_stop();
    catch_up();
    video_.teletype(text);
    console_sink_(text);
}

void Machine::exit(int status) { throw ProgramExit{status & 0xFF}; }

namespace detail {

Machine* booted_machine = nullptr;

void no_machine_running() {
    std::fputs("drowsmere: a platform call was made with no machine running\n", stderr);
    std::abort();
}

}  // namespace detail

Boot::Boot(Machine& machine) : previous_(detail::booted_machine) { detail::booted_machine = &machine; }
Boot::~Boot() { detail::booted_machine = previous_; }

}  // namespace pc
