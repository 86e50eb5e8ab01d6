#include "host/app/recording_follower.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "host/app/follower_process.h"
#include "host/base/front_end_error.h"
#include "host/base/output_file.h"
#include "host/capture/record_progress.h"
#include "pc/machine.h"

namespace host {
namespace {

constexpr auto stop_grace = std::chrono::seconds(5);
// How often the wait after the end looks at what the follower says.
constexpr auto end_wait_step = std::chrono::milliseconds(50);
// Less than this after the show is not worth a line.
constexpr std::chrono::duration<double> caught_up_unsaid = std::chrono::milliseconds(100);

// Ends the follower and reaps it: asked first, then made to, should it not
// go (its working files are then left, the lesser harm than a hang).
void stop_and_reap(pid_t child) {
    ::kill(child, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + stop_grace;
    for (;;) {
        const pid_t gone = ::waitpid(child, nullptr, WNOHANG);
        if (gone == child || (gone < 0 && errno != EINTR)) return;
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(child, SIGKILL);
            while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
            }
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void reap(pid_t child) {
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

std::string unexpected_end() { return "the process making the recording beside the show ended unexpectedly"; }

std::string progress_name(const Options& options) {
    if (options.record_file) return options.record_file->filename().string();
    return options.frames_dir ? options.frames_dir->string() : std::string();
}

// As a recording on the virtual clock shows it: on a terminal, and not where
// the recording itself goes out on a standard stream.
bool progress_wanted(const Options& options) {
    return !options.no_display && RecordProgress::stderr_is_terminal() &&
           !(options.record_file && standard_stream_named(*options.record_file) >= 0);
}

std::string one_decimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

}  // namespace

std::unique_ptr<FollowerFeed> start_follower(const FollowedRun& run) {
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
        throw FrontEndError(std::string("cannot start the recording beside the show: ") + std::strerror(errno));
    // Nothing buffered here may come out twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(sockets[0]);
        ::close(sockets[1]);
        throw FrontEndError(std::string("cannot start the recording beside the show: ") + std::strerror(error));
    }
    if (child == 0) {
        ::close(sockets[0]);
        follow_live_run(run, FollowerLink(sockets[1]));
    }
    ::close(sockets[1]);
    FollowerLink link(sockets[0]);
    // The outputs are made before the show starts, so that a file that
    // cannot be written is said before the program has run for nothing.
    for (;;) {
        if (std::optional<FollowerMessage> message = link.receive()) {
            if (message->kind == FollowerMessage::Kind::ready) break;
            if (message->kind == FollowerMessage::Kind::failed) {
                reap(child);
                throw FrontEndError(message->text);
            }
            continue;
        }
        if (link.closed()) {
            reap(child);
            throw FrontEndError(unexpected_end());
        }
        if (!link.wait(-1)) {
            // A signal: the caller says it stopped the run.
            stop_and_reap(child);
            throw FrontEndError("stopped");
        }
    }
    return std::make_unique<FollowerFeed>(child, std::move(link), run.options, run.program.name);
}

FollowerFeed::FollowerFeed(pid_t child, FollowerLink link, const Options& options, std::string program_name)
    : child_(child),
      link_(std::move(link)),
      program_name_(std::move(program_name)),
      progress_name_(progress_name(options)),
      progress_wanted_(progress_wanted(options)),
      clip_start_(pc::timeline::retrace_start(options.start_retrace.value_or(0))) {}

FollowerFeed::~FollowerFeed() { end_child(); }

void FollowerFeed::attached(pc::Machine& machine) {
    machine_ = &machine;
    agreed_ = 0;
}

void FollowerFeed::scan_out(const pc::ScanOut& frame) {
    hear_follower();
    if (!machine_ || frame.retrace == 0) return;
    // A key handed over from now on arrives at this retrace at the earliest;
    // the ones due before it are put in the log now (the program would take
    // them as they are at its next look), so that the log is whole up to here.
    machine_->keyboard().deliver_due(pc::timeline::retrace_start(frame.retrace) - 1);
    send_keys_through(frame.retrace - 1);
}

void FollowerFeed::send_keys_through(std::uint64_t known) {
    const std::vector<pc::KeyEvent>& events = machine_->keyboard().log().events;
    if (sent_through_) {
        // Where both speak of the same retraces they must agree; where they
        // do not (another machine took the run up), the follower is told
        // from which retrace on its keys were wrong.
        const std::uint64_t shared = std::min(known, *sent_through_);
        std::size_t i = agreed_;
        const auto within = [&](const std::vector<pc::KeyEvent>& list) {
            return i < list.size() && list[i].retrace <= shared;
        };
        while (within(sent_) && within(events) && sent_[i] == events[i]) ++i;
        agreed_ = i;
        if (within(sent_) || within(events)) {
            std::uint64_t cut = within(sent_) ? sent_[i].retrace : every_retrace;
            if (within(events)) cut = std::min(cut, events[i].retrace);
            link_.send({FollowerMessage::Kind::cut, cut, {}, {}});
            std::erase_if(sent_, [cut](const pc::KeyEvent& event) { return event.retrace >= cut; });
            agreed_ = sent_.size();
            sent_through_ = cut == 0 ? std::nullopt : std::optional(cut - 1);
            through_pending_ = false;
        }
    }
    if (!sent_through_ || known > *sent_through_) {
        // The log agrees with every key sent, so the new ones follow them.
        for (std::size_t j = sent_.size(); j < events.size() && events[j].retrace <= known; ++j) {
            link_.send({FollowerMessage::Kind::key, 0, events[j], {}});
            sent_.push_back(events[j]);
        }
        agreed_ = sent_.size();
        sent_through_ = known;
        through_pending_ = true;
    }
    // While the follower is too far behind to read, the latest word is all it needs.
    if (through_pending_ && link_.flush()) {
        link_.send({FollowerMessage::Kind::through, *sent_through_, {}, {}});
        through_pending_ = false;
    }
}

void FollowerFeed::hear_follower() {
    while (std::optional<FollowerMessage> message = link_.receive()) {
        switch (message->kind) {
            case FollowerMessage::Kind::reached: reached_ = message->value; break;
            case FollowerMessage::Kind::failed: failure_ = message->text; break;
            case FollowerMessage::Kind::done: done_ = true; break;
            default: break;
        }
    }
    if (!failure_ && !done_ && link_.closed()) failure_ = unexpected_end();
    if (failure_) {
        end_child();
        throw FrontEndError(*failure_);
    }
}

std::optional<std::uint64_t> FollowerFeed::follower_reached() {
    hear_follower();
    return reached_;
}

void FollowerFeed::finish(int status) {
    if (child_ <= 0 || !machine_) return;
    hear_follower();
    send_keys_through(every_retrace);
    through_pending_ = false;
    link_.send({FollowerMessage::Kind::end, static_cast<std::uint64_t>(status), {}, {}});
    const auto ended = std::chrono::steady_clock::now();
    const pc::Time length = std::max<pc::Time>(0, machine_->now() - clip_start_);
    {
        RecordProgress progress(progress_name_, progress_wanted_, length);
        pc::Time recorded = 0;
        while (!done_) {
            if (end_wait_)
                end_wait_(std::chrono::steady_clock::now() + end_wait_step,
                          length > 0 ? static_cast<double>(recorded) / static_cast<double>(length) : 1.0);
            else
                link_.wait(static_cast<int>(end_wait_step.count()));
            // A signal meanwhile stops the run and the files, as it would have stopped the show.
            machine_->check_stop();
            link_.flush();
            hear_follower();
            if (!reached_) continue;
            recorded = std::clamp<pc::Time>(pc::timeline::retrace_start(*reached_) - clip_start_, 0, length);
            progress.reached(recorded);
        }
    }
    reap(child_);
    child_ = -1;
    link_.close();
    // Said where it was waited for: a follower that kept pace is done at once.
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - ended;
    if (progress_wanted_ && took >= caught_up_unsaid) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: the recording caught up with the show %s s after it ended\n", program_name_.c_str(),
                     one_decimal(took.count()).c_str());
        std::fflush(stderr);
    }
}

void FollowerFeed::abandon() { end_child(); }

void FollowerFeed::end_child() {
    if (child_ <= 0) return;
    link_.close();
    stop_and_reap(child_);
    child_ = -1;
}

}  // namespace host
