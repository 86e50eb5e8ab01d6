#pragma once
// The kinds of file --record can write, chosen by the file's extension, and
// what --video-quality means for each.
#include <filesystem>
#include <optional>
#include <string>

#include "monitor/recording_screen.h"

namespace host {

enum class RecordFormat { gif, mp4, webm, mkv, apng };

// The format an extension asks for (case does not matter), or nothing.
std::optional<RecordFormat> record_format_for(const std::filesystem::path& path);
// The format --record-format names (gif, mp4, webm, mkv, png or apng), or nothing.
std::optional<RecordFormat> record_format_named(const std::string& name);
// The extension that stands for the format, as messages name it (".mp4").
std::string record_format_extension(RecordFormat format);

// The muxer goes back to finish what it wrote first (MP4's index, the
// animated PNG's count of frames), so the format needs a file it can seek in:
// not a pipe, a terminal or a device.
bool needs_seeking(RecordFormat format);

// --record-size: a recording's screen of `width` x `height` square pixels.
struct RecordSize {
    int width = 0, height = 0;
    friend bool operator==(const RecordSize&, const RecordSize&) = default;
};
inline constexpr RecordSize smallest_record_size{320, 240};
inline constexpr RecordSize largest_record_size{3840, 2160};

// WxH (such as 1440x1080), or nothing.
std::optional<RecordSize> parse_record_size(const std::string& text);
// Empty when `size` (if given) suits a recording in `format`; otherwise why not.
std::string check_record_size(std::optional<RecordFormat> format, std::optional<RecordSize> size);

// The screen a recording's pictures go on: square pixels of `size`; without
// one, 640x480 square pixels for a GIF or animated PNG (which say nothing of
// their pixels' shape) and the monitor's own 640x400 for the videos.
RecordingScreen recording_screen_for(RecordFormat format, std::optional<RecordSize> size);

// The one line that names the extensions --record can write.
std::string record_formats_line();

// The range of --video-quality for a lossy format (lower is better, as in
// the encoders' own constant-rate factors), and its default.
struct QualityRange {
    int best;
    int worst;
    int standard;
};
std::optional<QualityRange> quality_range(RecordFormat format);

// Says on standard error that a run ended before it showed any picture, so
// that the recording to `path` holds nothing; the program's status stands.
void say_nothing_recorded(const std::string& program_name, const std::filesystem::path& path);

// Empty when `quality` (if given) suits a recording in `format` (none: no
// recording); otherwise why not.
std::string check_video_quality(std::optional<RecordFormat> format, std::optional<int> quality);
// What --video-quality takes, for messages: "0-51 for .mp4, 0-63 for .webm".
std::string video_quality_ranges();

}  // namespace host
