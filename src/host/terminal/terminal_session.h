#pragma once
// The terminal while the show is on it: keys arrive one by one without echo,
// the cursor is hidden and the pictures go to the alternate screen. end()
// (or the destructor) gives everything back as it was, whichever way the
// program ends, and at once: the line settings first, then the screen's
// restore, which waits for no picture and for no stalled reader. Job control
// works as in any full-screen program: stopped (Ctrl+Z, SIGTSTP), the
// terminal is given back; continued in the foreground, it is taken again.
#include <termios.h>

#include <csignal>
#include <string>
#include <string_view>
#include <utility>

#include "host/terminal/terminal_output.h"

namespace host {

struct TerminalSize {
    int columns = 80, rows = 24;
    int pixel_width = 0, pixel_height = 0;  // 0 when the terminal does not say
};

class TerminalSession {
public:
    // Throws FrontEndError when standard output is not a terminal.
    TerminalSession();
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    void take();
    void end();
    // Taken and not yet ended (the terminal may be given back for a while).
    bool active() const { return active_; }
    // The terminal is ours to draw on and to read keys from now.
    bool holds() const { return holds_; }
    bool reads_keys() const { return holds_ && keys_; }
    TerminalOutput& output() { return output_; }
    TerminalSize size() const;
    // True once after the terminal changed its size.
    static bool take_resize();
    // Acts on a stop or a continue that has arrived: gives the terminal back
    // and stops the process; continued in the foreground, takes the terminal
    // again. True when the terminal was taken again, so all must be drawn anew.
    bool follow_job_control();
    // Written each time the terminal is given back, before the rest of the
    // restore (what takes a picture of the terminal's own memory down).
    void set_before_leaving(std::string bytes) { before_leaving_ = std::move(bytes); }
    // A blocking write to standard output, for what is printed once the
    // terminal is given back.
    static void write(std::string_view text);

    // Once the terminal is given back for good while the process still works
    // on (files being finished): what is typed is neither echoed into what
    // it says meanwhile nor left for the shell. Ctrl+C still stops. Until
    // the session goes, which gives the settings back and drops what was typed.
    // Only in the foreground: a job in the background leaves the terminal be.
    void quiet_typing();
    bool typing_quiet() const { return quiet_; }
    // Reads and drops what has been typed; false when nothing more can be.
    static bool drop_typed();

private:
    void hold();
    void give_back();

    TerminalOutput output_;
    std::string before_leaving_;
    bool active_ = false;
    bool holds_ = false;
    bool keys_ = false;  // standard input is the terminal and in key-by-key mode
    bool have_saved_ = false;
    bool quiet_ = false;  // quiet_typing() is on
    termios saved_{};
    struct sigaction saved_winch_ {}, saved_stop_ {}, saved_continue_ {};
};

}  // namespace host
