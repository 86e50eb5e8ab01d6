#pragma once
// One recording as a video file, through FFmpeg's libraries (an animated
// PNG through a writer of our own, host/apng_writer.h): pictures of the
// recording screen (monitor/recording_screen.h) go in with the retrace that
// first showed them, packets come out in the container --record's
// extension names.
//
// Time: the codec counts in retraces (800 x 449 dots at 25.175 MHz, a time
// base of 1796/125875 s), so every picture lands on a whole tick, and the
// stream in dots of the 25.175 MHz clock. MP4 keeps that time base, and with
// it every start and the run's end exactly. Matroska and WebM count in
// milliseconds: each start is rounded on its own from the first (never
// frame by frame), so every one is within 0.5 ms and nothing adds up. APNG
// stores each frame's delay as a fraction of two 16-bit numbers, the
// nearest to the exact one: over the whole show (435 pictures) no start
// strays more than 0.2 microseconds.
//
// Every picture's length reaches to the next one, the last one's to the
// end of the run, which need not fall on a retrace. A picture held longer
// than half a second is stored again every 35 retraces (0.499 s), the first
// repeat a keyframe, so that a seek into a long hold finds it.
//
// On the monitor's own screen pixels are 5:6 (640x400 on a 4:3 screen, as
// the VGA's monitor showed 400 lines), and the files say so: players show
// 640x480 (WebM, which would round its display size to 533x400, says 640x480
// itself). On any other screen they are square.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "host/base/output_file.h"
#include "host/capture/video_formats.h"
#include "monitor/recording_screen.h"
#include "pc/timeline.h"

namespace host {

class VideoEncoder {
public:
    // Writes through `file`, which must outlive the encoder. `threads` 0
    // takes the number each format's encoder is sized to for 640x400.
    // Throws FrontEndError when the codec or the container cannot start.
    VideoEncoder(OutputFile& file, RecordFormat format, int quality, int threads = 0,
                 const RecordingScreen& screen = monitor_pixel_screen());
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // A picture of the screen's size in packed RGB bytes, first shown
    // at `retrace`, which began at `time`. Retraces only grow.
    void add(std::span<const std::uint8_t> rgb, std::uint64_t retrace, pc::Time time);
    // The last picture lasts until `end`; the file is then complete (commit
    // it). Throws FrontEndError on a failed write.
    void finish(pc::Time end);
    int pictures() const { return pictures_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int pictures_ = 0;
};

}  // namespace host
