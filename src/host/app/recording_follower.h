#pragma once
// The files asked for beside a window or the terminal (--record, --frames)
// are made by a second PC that follows the one people watch: a child process,
// forked before any front end starts a thread, runs the same program on the
// virtual clock with only the file outputs attached, and is told the keys
// the live run's keyboard receives. It never runs past a retrace before it
// knows every key up to it, so its pictures are those of the run exactly; the
// live show never waits for it, and nothing but keys goes between the two.
// Where the encoder is slower than the show the follower falls behind and
// catches up after the end, the process waiting for it.
//
// The program's globals belong to the process, which is why the follower is
// a process of its own and not a thread.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/app/follower_link.h"
#include "host/app/options.h"
#include "pc/display.h"
#include "run/program_info.h"

namespace pc {
class Machine;
}

namespace host {

struct FollowedRun {
    drowsmere::ProgramInfo program;
    Options options;  // the run's: the follower makes its --record and --frames
    std::optional<std::filesystem::path> data_folder;
    // A display made in the follower before its outputs, for tests (one that
    // takes its time, standing for a slow encoder).
    std::function<std::unique_ptr<pc::Display>()> extra_output;
};

// The live run's side: a display of the live machine that sends the follower
// the keys its keyboard log gains, and at the end waits for the follower to
// finish the files.
class FollowerFeed final : public pc::Display {
public:
    FollowerFeed(pid_t child, FollowerLink link, const Options& options, std::string program_name);
    ~FollowerFeed() override;
    FollowerFeed(const FollowerFeed&) = delete;
    FollowerFeed& operator=(const FollowerFeed&) = delete;

    // Again for a machine that takes the run up at an earlier retrace (a
    // rewind): keys it has that differ from those sent are sent as a cut.
    void attached(pc::Machine& machine) override;
    void scan_out(const pc::ScanOut& frame) override;
    // Waits for the follower to finish its files, showing its progress.
    void finish(int status) override;
    // Stops the follower, which leaves no file behind.
    void abandon() override;

    // The last retrace the follower said it has shown.
    std::optional<std::uint64_t> follower_reached();

    // How the live front end spends the wait after the end, so that it keeps
    // answering its desktop or its keyboard: until `deadline`, told how far
    // the files have got (`done`, 0 to 1). Without one the wait is a sleep.
    using EndWait = std::function<void(std::chrono::steady_clock::time_point deadline, double done)>;
    void set_end_wait(EndWait wait) { end_wait_ = std::move(wait); }

private:
    // Sends every key the log has up to `known` and that it is known so far.
    void send_keys_through(std::uint64_t known);
    // Reads what the follower said; throws FrontEndError should it have failed.
    void hear_follower();
    void end_child();

    pid_t child_;
    FollowerLink link_;
    std::string program_name_;
    std::string progress_name_;
    bool progress_wanted_;
    pc::Time clip_start_;
    pc::Machine* machine_ = nullptr;

    std::vector<pc::KeyEvent> sent_;
    std::optional<std::uint64_t> sent_through_;
    std::size_t agreed_ = 0;  // leading keys of sent_ the present machine's log is known to share
    bool through_pending_ = false;

    std::optional<std::uint64_t> reached_;
    std::optional<std::string> failure_;
    bool done_ = false;
    EndWait end_wait_;
};

// Forks the follower and waits until it has made its outputs; throws
// FrontEndError with the one line the outputs' failure would have given.
std::unique_ptr<FollowerFeed> start_follower(const FollowedRun& run);

}  // namespace host
