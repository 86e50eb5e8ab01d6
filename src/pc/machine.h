#pragma once
// The virtual PC: one clock, the VGA card, the BIOS tick counter, the keyboard
// buffer, DOS memory, files and console, wired together. A program reaches it
// only through the platform calls (pc/platform.h); front ends attach to it as
// displays and feed its keyboard.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "pc/clock.h"
#include "pc/display.h"
#include "pc/dos_files.h"
#include "pc/dos_memory.h"
#include "pc/hardware_numbers.h"
#include "pc/keyboard.h"
#include "pc/video_card.h"

namespace pc {

struct MachineConfig {
    bool real_time = false;
    std::uint32_t conventional_memory = default_conventional_memory;
    std::uint16_t tick_start = 0;  // the BIOS tick count at boot (low 16 bits)
    std::filesystem::path current_directory = ".";
};

// Thrown by the DOS exit call; the process entry turns it into the exit status.
struct ProgramExit {
    int status;
};

// Thrown out of the next platform call once a stop has been requested.
struct ProgramStopped {
    int status;
};

// Thrown out of the next platform call once the run has been asked to go
// back to an earlier retrace: the program's stack unwinds, and whoever runs
// it boots it again on a fresh machine and replays it up to `retrace`.
struct ProgramRewound {
    std::uint64_t retrace;
};

// Asks the running program to stop with `status` at its next platform call.
// Safe to call from a signal handler or another thread.
void request_stop(int status);
void clear_stop_request();

// Clears any stop request when made and again when gone, so that a stop
// meant for one run never reaches code that runs after it.
class StopRequestScope {
public:
    StopRequestScope() { clear_stop_request(); }
    ~StopRequestScope() { clear_stop_request(); }
    StopRequestScope(const StopRequestScope&) = delete;
    StopRequestScope& operator=(const StopRequestScope&) = delete;
};

class Machine {
public:
    explicit Machine(MachineConfig config = {});
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Displays receive every scan-out; the live one (if any) is where the real
    // clock sleeps.
    void attach(Display& display);
    // The machine calls `display` no more.
    void detach(Display& display);
    void set_live_display(LiveDisplay* display) { live_ = display; }
    const std::vector<Display*>& displays() const { return displays_; }
    // Where DOS console output goes (standard output unless set).
    void set_console_sink(std::function<void(std::string_view)> sink) { console_sink_ = std::move(sink); }
    const std::function<void(std::string_view)>& console_sink() const { return console_sink_; }

    // --- what the platform calls reach --------------------------------------
    std::uint8_t in(std::uint16_t port);
    void out(std::uint16_t port, std::uint8_t value);
    void set_video_mode(std::uint8_t mode);
    std::uint16_t read_tick_count();
    bool key_waiting();
    // Waits for a keystroke and takes it out of the buffer.
    Keystroke read_key();
    std::optional<Keystroke> peek_key();
    bool key_held(std::uint8_t scan_code);
    std::uint8_t* allocate(std::uint32_t bytes);
    void release(std::uint8_t* block);
    int open_file(std::string_view name);
    bool file_exists(std::string_view name);
    void close_file(int handle);
    int read_file_byte(int handle) { return files_.read_byte(handle); }
    std::size_t read_file(int handle, std::span<std::uint8_t> into) { return files_.read(handle, into); }
    bool seek_file_from_end(int handle, std::int64_t offset);
    void print(std::string_view text);
    [[noreturn]] void exit(int status);

    // --- for front ends, the process entry and tests --------------------------
    Clock& clock() { return *clock_; }
    // The real clock, which a front end can hold (pause); null on the virtual clock.
    RealClock* real_clock() { return dynamic_cast<RealClock*>(clock_.get()); }
    Time now() const { return clock_->now(); }
    VideoCard& video() { return video_; }
    Keyboard& keyboard() { return keyboard_; }
    DosMemory& memory() { return memory_; }
    DosFiles& files() { return files_; }
    // Scan-outs delivered so far; the next one is retrace number retraces_shown() + 1.
    std::uint64_t retraces_shown() const { return next_retrace_ - 1; }
    // What retrace `retrace` would hand the displays were it now: the card
    // as it stands, its colours `palette` (the DAC through the pixel mask,
    // which the caller keeps for as long as the scan-out is used).
    ScanOut scan_out_now(std::uint64_t retrace, const Palette& palette) const;
    // Let time pass until `t`, delivering the scan-outs on the way.
    void run_until(Time t);
    // Throws ProgramStopped for a stop request, else ProgramRewound for a
    // request to go back.
    void check_stop();
    // The next platform call throws ProgramRewound{retrace}; asked from a
    // front end's event handling, inside the machine's waits. The latest
    // request counts.
    void request_rewind(std::uint64_t retrace) { rewind_to_ = retrace; }
    void cancel_rewind() { rewind_to_.reset(); }

private:
    struct Poll {
        std::uint32_t last_value = ~0u;
        std::uint64_t epoch = ~0ull;
        int repeats = 0;
    };
    // A register that a program spins on. A read that sees the same value as
    // the previous read of this register, with no wait in between, is a repeat;
    // the second repeat in a row means the program is spinning, so time moves
    // on to the register's next change (a jump on the virtual clock, a sleep on
    // the real one) and the read returns the value just after it.
    template <typename ValueAt, typename NextChange>
    std::uint32_t poll(Poll& state, ValueAt value_at, NextChange next_change);
    // Bring scan-outs up to date with the clock; a program computing on the
    // real clock may have let a retrace pass.
    void catch_up();
    void deliver_scan_out();
    // Whether nothing can be seen, nor arrive, from now up to `t`: no
    // retrace starts and no scheduled key comes on the way.
    bool unseen_until(Time t) const;
    // One wait of run_until: in real time only where something can be seen.
    bool wait_for(Time t);
    void sleep_live(RealClock::SteadyTime until);
    std::uint16_t tick_count_at(Time t) const;
    // The next moment the keyboard can change: a scheduled key, or the next
    // retrace edge, when a live front end may have had a key pressed.
    Time next_key_chance(Time t) const;

    MachineConfig config_;
    std::unique_ptr<Clock> clock_;
    VideoCard video_;
    Keyboard keyboard_;
    DosMemory memory_;
    DosFiles files_;
    std::vector<Display*> displays_;
    LiveDisplay* live_ = nullptr;
    std::function<void(std::string_view)> console_sink_;
    std::uint64_t next_retrace_ = 1;  // retrace 0 is the moment of boot
    std::uint64_t epoch_ = 0;         // counts the waits the machine has made
    // The program may have changed what is shown since the last scan-out:
    // set where a platform call or a wait begins, cleared by a scan-out.
    bool ran_since_scan_out_ = true;
    std::optional<std::uint64_t> rewind_to_;
    Poll retrace_poll_;
    Poll tick_poll_;
    Poll key_poll_;
    Poll key_held_poll_;
    Poll keyboard_port_poll_;
};

// The machine that the platform calls reach. A Boot makes a machine current
// for its lifetime. Every platform call asks for it, a file's every byte too,
// so the question costs no call.
namespace detail {
extern Machine* booted_machine;
[[noreturn]] void no_machine_running();
}  // namespace detail

inline Machine& current_machine() {
    if (!detail::booted_machine) detail::no_machine_running();
    return *detail::booted_machine;
}

class Boot {
public:
    explicit Boot(Machine& machine);
    ~Boot();
    Boot(const Boot&) = delete;
    Boot& operator=(const Boot&) = delete;

private:
    Machine* previous_;
};

}  // namespace pc
