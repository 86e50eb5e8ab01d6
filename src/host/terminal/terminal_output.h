#pragma once
// Writing to the terminal without ever waiting for it. Bytes are queued and
// handed over as fast as the terminal takes them; the caller asks whether
// the queue is empty before it queues the next screenful, so a terminal (or a
// link) slower than the show costs pictures, never time.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace host {

class TerminalOutput {
public:
    using Deadline = std::chrono::steady_clock::time_point;
    // Opens a description of its own of the terminal on standard output, so
    // that making it non-blocking does not change the shell's.
    TerminalOutput();
    ~TerminalOutput();
    TerminalOutput(const TerminalOutput&) = delete;
    TerminalOutput& operator=(const TerminalOutput&) = delete;

    int fd() const { return fd_; }
    bool idle() const { return sent_ == queued_.size(); }
    void queue(std::string_view bytes);
    // Hands over what the terminal takes now. False once the terminal has gone.
    bool send_some();
    // Forgets what is queued and what the terminal has not read yet; an
    // escape sequence may be left open there.
    void discard();
    // Writes `bytes` before anything queued later, waiting for the terminal
    // at most until `deadline`. False if it did not take them all.
    bool write_within(std::string_view bytes, Deadline deadline);

private:
    bool write_now(std::string_view& bytes);

    int fd_ = -1;
    bool own_ = false;  // fd_ is our own description, non-blocking
    std::string queued_;
    std::size_t sent_ = 0;
};

}  // namespace host
