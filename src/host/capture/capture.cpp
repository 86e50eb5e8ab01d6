/*
 * Builds the displays that capture a run and hands each to the caller, who owns it, as a
 * pc::Display. A recording goes to the GIF recorder or, for any other format, to the video
 * recorder; the frame export needs only its folder.
 */
#include "host/capture/capture.h"

#include "host/base/front_end_error.h"
#include "host/base/output_file.h"
#include "host/capture/frame_export.h"
#include "host/capture/gif_recorder.h"
#include "host/capture/record_progress.h"
#include "host/capture/video_recorder.h"

namespace host {

std::unique_ptr<pc::Display> make_recorder(const RecordingSettings& recording) {
    const std::filesystem::path& path = recording.path;
    const std::optional<RecordFormat> format = recording.format;
    // Must come before the format is dereferenced below; a missing one ends in an error that names
    // the path and adds the formats line.
    if (!format) throw FrontEndError("cannot record to " + path.string() + ": " + record_formats_line());
    // Its line and the credits beside it would go into a recording written to a standard stream.
    const bool progress = !recording.beside_live && !recording.quiet && RecordProgress::stderr_is_terminal() &&
                          standard_stream_named(path) < 0;
    if (*format == RecordFormat::gif)
        return std::make_unique<GifRecorder>(path, recording.program_name, progress, recording.length,
                                             recording_screen_for(*format, recording.size));
    VideoRecorderSettings settings;
    settings.path = path;
    settings.program_name = recording.program_name;
    settings.format = *format;
    const std::optional<QualityRange> range = quality_range(*format);
    // A quality that was asked for wins, even 0; otherwise the format's standard applies, or 0
    // where the format has no range.
    settings.quality = recording.quality.value_or(range ? range->standard : 0);
    settings.beside_live = recording.beside_live;
    settings.progress = progress;
    settings.length = recording.length;
    settings.screen = recording_screen_for(*format, recording.size);
    return std::make_unique<VideoRecorder>(std::move(settings));
}

std::unique_ptr<pc::Display> make_frame_export(const std::filesystem::path& folder) {
    return std::make_unique<FrameExport>(folder);
}

}  // namespace host
