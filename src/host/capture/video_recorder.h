#pragma once
// --record FILE.mp4 / .webm / .mkv / .png / .apng: the whole run as a video
// on a recording screen (monitor/recording_screen.h), one picture for each
// retrace that shows something new, timed by that retrace.
//
// Encoding runs on a worker thread of its own. The machine only copies each
// changed scan-out into a queue: beside a window or the terminal the queue
// never makes the machine wait, so the show keeps its pace; on the virtual
// clock a short queue holds the machine back to the encoder's speed instead
// of piling up pictures in memory.
//
// The file is written under a working name (host::OutputFile) and takes its
// name only when the program has ended; a run that is stopped, fails or shows
// no picture leaves nothing. Matroska and WebM also go to a device or
// standard output as they are encoded; MP4 and APNG need a file to go back in.
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/base/output_file.h"
#include "host/capture/record_progress.h"
#include "host/capture/video_formats.h"
#include "monitor/frame_change.h"
#include "monitor/recording_screen.h"
#include "pc/display.h"

namespace host {

struct VideoRecorderSettings {
    std::filesystem::path path;
    // Starts what the recorder says on standard error.
    std::string program_name = "drowsmere";
    RecordFormat format = RecordFormat::mp4;
    int quality = 0;
    // A window or the terminal shows the run as it plays.
    bool beside_live = false;
    // Show progress on standard error (only on the virtual clock, and only
    // when standard error is a terminal).
    bool progress = false;
    // How long the run will be, where that is known, for the progress.
    std::optional<pc::Time> length;
    // Nothing: the format's own (recording_screen_for).
    std::optional<RecordingScreen> screen;
};

class VideoRecorder final : public pc::Display {
public:
    // Creates the working file (throws FrontEndError when it cannot) and
    // starts the encoder.
    explicit VideoRecorder(VideoRecorderSettings settings);
    ~VideoRecorder() override;

    void attached(pc::Machine& machine) override;
    void scan_out(const pc::ScanOut& frame) override;
    void finish(int status) override;
    void abandon() override;

    // The same, with the end of the run given (for a recorder with no machine).
    void finish_at(pc::Time end);
    int pictures_written() const { return pictures_; }

private:
    // A scan-out copied out of the machine, for the worker.
    struct Snapshot {
        std::uint64_t retrace = 0;
        pc::Time time = 0;
        std::uint8_t mode = 0;
        std::vector<std::uint8_t> memory;
        pc::Palette palette{};
        int cursor_column = 0, cursor_row = 0;
    };

    // The worker's whole life: start the encoder, then encode snapshots
    // until the end or a cancel.
    void work();
    // The next snapshot, or nothing once the run has ended or was cancelled.
    std::optional<Snapshot> next_snapshot();
    void stop_worker();
    void throw_if_failed();

    VideoRecorderSettings settings_;
    OutputFile file_;
    RecordProgress progress_;
    pc::Machine* machine_ = nullptr;
    FrameChange change_;
    pc::Time last_time_ = 0;
    std::optional<pc::Time> first_time_;  // the worker's, read once it is done

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Snapshot> queue_;
    std::optional<pc::Time> end_;  // set when the run has ended
    bool cancelled_ = false;
    std::string failure_;  // the worker's error, when it had one
    bool worker_done_ = false;
    int pictures_ = 0;
    std::thread worker_;
};

}  // namespace host
