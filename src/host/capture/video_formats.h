#pragma once
// The kinds of file --record can write, chosen by the file's extension, and
// what --video-quality means for each.
#include <filesystem>
#include <optional>
#include <string>

namespace host {

enum class RecordFormat { gif, mp4, webm, mkv, apng };

// The format an extension asks for (case does not matter), or nothing.
std::optional<RecordFormat> record_format_for(const std::filesystem::path& path);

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

// Empty when `quality` (if given) suits the recording; otherwise why not.
std::string check_video_quality(const std::optional<std::filesystem::path>& record_file, std::optional<int> quality);

}  // namespace host
