#pragma once
// The terminal while the show is on it: keys arrive one by one without echo,
// the cursor is hidden and the pictures go to the alternate screen. restore()
// (or the destructor) gives everything back as it was, whichever way the
// program ends.
#include <termios.h>

#include <csignal>
#include <string_view>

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

    void restore();
    bool active() const { return active_; }
    bool reads_keys() const { return keys_; }
    TerminalSize size() const;
    // True once after the terminal changed its size.
    static bool take_resize();
    static void write(std::string_view text);

private:
    bool active_ = false;
    bool keys_ = false;  // standard input is the terminal and in key-by-key mode
    termios saved_{};
    struct sigaction saved_winch_ {};
};

}  // namespace host
