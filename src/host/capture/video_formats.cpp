#include "host/capture/video_formats.h"

#include <algorithm>
#include <cctype>

namespace host {

std::optional<RecordFormat> record_format_for(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".gif") return RecordFormat::gif;
    if (extension == ".mp4") return RecordFormat::mp4;
    if (extension == ".webm") return RecordFormat::webm;
    if (extension == ".mkv") return RecordFormat::mkv;
    if (extension == ".png" || extension == ".apng") return RecordFormat::apng;
    return std::nullopt;
}

std::string record_formats_line() {
    return "--record writes .gif, .mp4 (H.264), .webm (VP9), .mkv (lossless) or .png/.apng (animated PNG)";
}

std::optional<QualityRange> quality_range(RecordFormat format) {
    // H.264's CRF and VP9's CQ level: each step is a fixed ratio of
    // quantiser, so the same number looks alike across pictures.
    switch (format) {
        case RecordFormat::mp4: return QualityRange{0, 51, 22};
        case RecordFormat::webm: return QualityRange{0, 63, 32};
        default: return std::nullopt;
    }
}

std::string check_video_quality(const std::optional<std::filesystem::path>& record_file, std::optional<int> quality) {
    if (!quality) return {};
    const std::optional<RecordFormat> format = record_file ? record_format_for(*record_file) : std::nullopt;
    const std::optional<QualityRange> range = format ? quality_range(*format) : std::nullopt;
    if (!range)
        return "--video-quality is for --record FILE.mp4 or FILE.webm; the other formats keep every colour (try --help)";
    if (*quality < range->best || *quality > range->worst)
        return "--video-quality for " + record_file->extension().string() + " needs a number from " +
               std::to_string(range->best) + " (best) to " + std::to_string(range->worst) + ", not " +
               std::to_string(*quality);
    return {};
}

}  // namespace host
