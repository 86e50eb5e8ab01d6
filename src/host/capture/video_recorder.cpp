#include "host/capture/video_recorder.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <span>

#include "host/base/front_end_error.h"
#include "host/capture/record_progress.h"
#include "host/capture/video_encoder.h"
#include "monitor/recording_screen.h"
#include "pc/machine.h"

namespace host {
namespace {

// The machine may run this many changed pictures ahead of the encoder
// (256 KB). The machine makes pictures hundreds of times faster than any
// encoder takes them, so a longer queue only holds more of them: 16 cost
// 0.4 MB more of the process, 64 cost 3 MB more, neither faster.
constexpr std::size_t queue_length = 4;

// Signals are for the machine's thread: it is the one whose waits they must
// cut short. The encoder's own threads start from this one and inherit it.
void leave_signals_to_the_machine() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
}

// Beside a live front end the show's thread comes first: the encoder takes
// what the processor has left.
void step_back_for_the_show() { ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10); }

// The picture's colours are already packed RGB, 3 bytes a pixel: the
// encoder reads them where they are rather than from a copy (768 KB less).
static_assert(sizeof(Rgb8) == 3 && alignof(Rgb8) == 1);
std::span<const std::uint8_t> packed_bytes(const ScaledPicture& picture) {
    const std::vector<Rgb8>& colours = picture.colours();
    return {reinterpret_cast<const std::uint8_t*>(colours.data()), colours.size() * sizeof(Rgb8)};
}

}  // namespace

VideoRecorder::VideoRecorder(VideoRecorderSettings settings)
    : settings_(std::move(settings)),
      file_(settings_.path),
      progress_(settings_.path.filename().string(), settings_.progress, settings_.length) {
    // The encoder starts on the worker, while the machine boots and the
    // window opens; should it fail, the next scan-out says so.
    worker_ = std::thread([this] { work(); });
}

VideoRecorder::~VideoRecorder() { stop_worker(); }

void VideoRecorder::attached(pc::Machine& machine) {
    machine_ = &machine;
    // The credits go to the terminal the progress line is on.
    if (settings_.progress) machine.set_console_sink([this](std::string_view text) { progress_.console(text); });
}

void VideoRecorder::work() {
    leave_signals_to_the_machine();
    if (settings_.beside_live) step_back_for_the_show();
    std::optional<VideoEncoder> encoder;
    std::string failure;
    try {
        // Beside a live front end a picture comes at most every retrace:
        // two threads keep up with that and leave the rest to the show.
        const RecordingScreen screen = settings_.screen.value_or(recording_screen_for(settings_.format, std::nullopt));
        encoder.emplace(file_, settings_.format, settings_.quality, settings_.beside_live ? 2 : 0, screen);
        std::optional<ScaledPicture> shown;
        while (std::optional<Snapshot> snapshot = next_snapshot()) {
            pc::ScanOut frame;
            frame.retrace = snapshot->retrace;
            frame.time = snapshot->time;
            frame.mode = snapshot->mode;
            frame.memory = snapshot->memory;
            frame.palette = &snapshot->palette;
            frame.cursor_column = snapshot->cursor_column;
            frame.cursor_row = snapshot->cursor_row;
            ScaledPicture picture(frame_image(frame), screen);
            // New bytes or a new palette can still show the very same colours.
            if (shown && picture.looks_like(*shown)) continue;
            encoder->add(packed_bytes(picture), snapshot->retrace, snapshot->time);
            if (!first_time_) first_time_ = snapshot->time;
            progress_.reached(snapshot->time - *first_time_);
            shown.emplace(std::move(picture));
        }
        std::optional<pc::Time> end;
        {
            std::lock_guard lock(mutex_);
            if (!cancelled_) end = end_;
        }
        if (end && encoder->pictures() > 0) encoder->finish(*end);
        progress_.clear();
    } catch (const std::exception& error) {
        failure = error.what();
        if (failure.empty()) failure = "cannot record " + settings_.path.string();
    }
    std::lock_guard lock(mutex_);
    failure_ = failure;
    pictures_ = encoder ? encoder->pictures() : 0;
    worker_done_ = true;
    changed_.notify_all();
}

std::optional<VideoRecorder::Snapshot> VideoRecorder::next_snapshot() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return cancelled_ || end_ || !queue_.empty(); });
    if (cancelled_ || queue_.empty()) return std::nullopt;
    Snapshot snapshot = std::move(queue_.front());
    queue_.pop_front();
    changed_.notify_all();
    return snapshot;
}

void VideoRecorder::scan_out(const pc::ScanOut& frame) {
    if (!worker_.joinable()) return;
    throw_if_failed();
    if (!change_.changed(frame)) return;
    last_time_ = frame.time;
    Snapshot snapshot;
    snapshot.retrace = frame.retrace;
    snapshot.time = frame.time;
    snapshot.mode = frame.mode;
    snapshot.memory.assign(frame.memory.begin(), frame.memory.end());
    if (frame.palette) snapshot.palette = *frame.palette;
    snapshot.cursor_column = frame.cursor_column;
    snapshot.cursor_row = frame.cursor_row;
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return worker_done_ || queue_.size() < queue_length; });
        if (!worker_done_) {
            queue_.push_back(std::move(snapshot));
            changed_.notify_all();
        }
    }
    throw_if_failed();
}

void VideoRecorder::throw_if_failed() {
    std::string failure;
    {
        std::lock_guard lock(mutex_);
        if (!worker_done_ || failure_.empty()) return;
        failure = failure_;
    }
    stop_worker();
    file_.discard();
    throw FrontEndError(failure);
}

void VideoRecorder::finish(int) { finish_at(machine_ ? machine_->now() : last_time_); }

void VideoRecorder::finish_at(pc::Time end) {
    if (!worker_.joinable()) return;
    {
        // The encoder may still have pictures to do; a signal meanwhile
        // stops the run (and the file) as it would have stopped the show.
        std::unique_lock lock(mutex_);
        end_ = end;
        changed_.notify_all();
        while (!worker_done_) {
            changed_.wait_for(lock, std::chrono::milliseconds(50));
            if (!machine_) continue;
            lock.unlock();
            machine_->check_stop();
            lock.lock();
        }
    }
    worker_.join();
    throw_if_failed();
    if (pictures_ == 0) {
        file_.discard();
        say_nothing_recorded(settings_.program_name, settings_.path);
        return;
    }
    file_.commit();
    progress_.written(settings_.program_name, settings_.path, end - first_time_.value_or(end));
}

void VideoRecorder::abandon() {
    if (!worker_.joinable()) return;
    stop_worker();
    // Quietly: the process says in one line why the run ended and that
    // this file was not written.
    file_.discard();
}

void VideoRecorder::stop_worker() {
    if (!worker_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        changed_.notify_all();
    }
    worker_.join();
}

}  // namespace host
