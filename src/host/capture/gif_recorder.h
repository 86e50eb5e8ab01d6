#pragma once
// --record FILE.gif: the whole run as one animated GIF. Each frame carries the
// colours the monitor showed (its own colour table where it differs from the
// first frame's), is timed from the retrace timeline, and covers only the
// rectangle that changed since the frame before; a picture held longer than
// half a second is shown again every half second. The file is written under a
// working name of its own (an OutputFile) and takes its name only once the
// program has ended, so a file by that name is always a complete recording.
// A device or standard output is written as the recording goes (a GIF is
// written strictly forward).
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "host/capture/gif_canvas.h"
#include "host/capture/gif_file.h"
#include "host/capture/gif_pacing.h"
#include "host/capture/record_progress.h"
#include "monitor/frame_change.h"
#include "pc/display.h"

namespace host {

class GifRecorder final : public pc::Display {
public:
    // Creates the working file; throws FrontEndError when it cannot, before
    // anything has run. `program_name` starts what it says on standard error;
    // `progress` shows how far it is there, of `length` where that is known.
    // The pictures go on `screen` (square pixels: a GIF says nothing of their shape).
    explicit GifRecorder(std::filesystem::path path, std::string program_name = "drowsmere", bool progress = false,
                         std::optional<pc::Time> length = std::nullopt,
                         RecordingScreen screen = square_pixel_screen(recording_canvas_width, recording_canvas_height));
    ~GifRecorder() override;

    void attached(pc::Machine& machine) override;
    void scan_out(const pc::ScanOut& frame) override;
    // Writes the last frame, lasting until the machine's present time.
    void finish(int status) override;
    // Removes the working file, quietly: the process says in one line why
    // the run ended and what it did not write.
    void abandon() override;

    // The same, with the end of the run given (for a recorder with no machine).
    void finish_at(pc::Time end);

    // Empty once the recording is finished or given up.
    std::filesystem::path working_path() const { return writer_ ? writer_->working_path() : std::filesystem::path(); }

private:
    void write_held(int delay_cs);
    void discard();

    std::filesystem::path path_;
    std::string program_name_;
    RecordProgress progress_;
    std::unique_ptr<GifWriter> writer_;
    pc::Machine* machine_ = nullptr;
    RecordingScreen screen_;
    FrameChange change_;
    GifPacing pacing_;
    GifCanvas canvas_;
    std::optional<ScaledPicture> held_;  // shown from its start until the next frame is known
    std::optional<NearestColour> nearest_;
    pc::Time last_time_ = 0;
    std::optional<pc::Time> first_time_;
    int frames_written_ = 0;
};

}  // namespace host
