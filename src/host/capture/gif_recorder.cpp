#include "host/capture/gif_recorder.h"


#include "host/base/front_end_error.h"
#include "host/capture/video_formats.h"
#include "pc/machine.h"

namespace host {
namespace {

// A picture held longer is shown again (a pixel that changes nothing) every
// half second, so that a seek into a long hold finds a frame near it, as in
// the videos. (A GIF delay, a 16-bit count of centiseconds, could hold 655 s.)
constexpr int max_delay_cs = 50;

}  // namespace

GifRecorder::GifRecorder(std::filesystem::path path, std::string program_name, bool progress,
                         std::optional<pc::Time> length, RecordingScreen screen)
    : path_(std::move(path)),
      program_name_(std::move(program_name)),
      progress_(path_.filename().string(), progress, length),
      writer_(std::make_unique<GifWriter>(path_)),
      screen_(screen),
      canvas_(screen.width, screen.height) {}

GifRecorder::~GifRecorder() { discard(); }

void GifRecorder::attached(pc::Machine& machine) {
    machine_ = &machine;
    // The credits go to the terminal the progress line is on.
    if (progress_.wanted()) machine.set_console_sink([this](std::string_view text) { progress_.console(text); });
}

void GifRecorder::scan_out(const pc::ScanOut& frame) {
    if (!writer_ || !change_.changed(frame)) return;
    ScaledPicture picture(frame_image(frame), screen_);
    // A new palette or new bytes can still show the very same colours.
    if (held_ && picture.looks_like(*held_)) return;
    last_time_ = frame.time;
    if (const std::optional<int> delay = pacing_.arrive(frame.time)) write_held(*delay);
    held_.emplace(std::move(picture));
    if (!first_time_) first_time_ = frame.time;
    progress_.reached(frame.time - *first_time_);
}

void GifRecorder::write_held(int delay_cs) {
    if (frames_written_ == 0) writer_->begin(held_->palette(), screen_.width, screen_.height);
    // The blends' nearest colours, kept while the palette stays.
    if (!nearest_ || nearest_->palette() != held_->palette()) nearest_.emplace(held_->palette());
    const GifPicture shown(*held_, *nearest_);
    GifRect rect = canvas_.changed_rect(shown);
    // A frame that was replaced by one showing what is already there still
    // has to take up its time.
    if (rect.empty()) rect = {0, 0, 1, 1};
    for (;;) {
        const int part = std::min(delay_cs, max_delay_cs);
        int transparent = -1;
        const std::vector<std::uint8_t> pixels = canvas_.frame_pixels(shown, rect, transparent);
        writer_->put_frame(shown.palette, rect, pixels, transparent, part);
        ++frames_written_;
        canvas_.paint(shown, rect);
        delay_cs -= part;
        if (delay_cs == 0) break;
        rect = {0, 0, 1, 1};
    }
}

void GifRecorder::finish(int) { finish_at(machine_ ? machine_->now() : last_time_); }

void GifRecorder::finish_at(pc::Time end) {
    if (!writer_) return;
    if (!held_) {
        discard();
        say_nothing_recorded(program_name_, path_);
        return;
    }
    try {
        write_held(pacing_.end(end));
        held_.reset();
        writer_->close();
        writer_.reset();
        progress_.written(program_name_, path_, end - first_time_.value_or(end));
    } catch (...) {
        discard();
        throw;
    }
}

void GifRecorder::abandon() { discard(); }

// The writer's working file goes with it.
void GifRecorder::discard() {
    progress_.clear();
    writer_.reset();
}

}  // namespace host
