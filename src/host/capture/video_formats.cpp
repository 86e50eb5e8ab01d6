/*
 * Turns the text of the recording options into a format and a size, and checks sizes and qualities
 * against the chosen format. Both checks return an empty string for acceptable input and a message
 * for the user otherwise, and both take the format as an optional, so that an option given without
 * a recording is refused too. record_format_for holds the table of accepted extensions, which
 * record_format_named reuses; quality_range holds the limits that both the quality check and the
 * text listing them read. Nothing here keeps state between calls.
 */
#include "host/capture/video_formats.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

#include "host/base/output_file.h"

namespace host {

std::optional<RecordFormat> record_format_for(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    // std::tolower is undefined for negative values other than EOF, so each char goes through
    // unsigned char first; a path may hold bytes above 127.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".gif") return RecordFormat::gif;
    if (extension == ".mp4") return RecordFormat::mp4;
    if (extension == ".webm") return RecordFormat::webm;
    if (extension == ".mkv") return RecordFormat::mkv;
    if (extension == ".png" || extension == ".apng") return RecordFormat::apng;
    return std::nullopt;
}

std::optional<RecordFormat> record_format_named(const std::string& name) {
    // A dot would let the last part decide: "a.mp4" would become "recording.a.mp4" and pass as
    // mp4.
    if (name.empty() || name.find_first_of("./") != std::string::npos) return std::nullopt;
    return record_format_for("recording." + name);
}

// Not an exact inverse of record_format_for: a path ending in .apng comes back as ".png".
std::string record_format_extension(RecordFormat format) {
    switch (format) {
        case RecordFormat::gif: return ".gif";
        case RecordFormat::mp4: return ".mp4";
        case RecordFormat::webm: return ".webm";
        case RecordFormat::mkv: return ".mkv";
        case RecordFormat::apng: return ".png";
    }
    return {};
}

bool needs_seeking(RecordFormat format) { return format == RecordFormat::mp4 || format == RecordFormat::apng; }

std::optional<RecordSize> parse_record_size(const std::string& text) {
    // The first x splits the text, so "640x480x2" leaves "480x2" as the height, which fails as a
    // number.
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return std::nullopt;
    auto number = [](const std::string& digits) -> std::optional<int> {
        int value = 0;
        const char* end = digits.data() + digits.size();
        // from_chars takes a leading minus sign, so the digits are checked separately. A number
        // too big for int fails through ec. Zero does parse; check_record_size turns it down as
        // too small.
        const bool all_digits = !digits.empty() && std::all_of(digits.begin(), digits.end(),
                                                               [](char c) { return c >= '0' && c <= '9'; });
        const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
        if (!all_digits || ec != std::errc{} || ptr != end) return std::nullopt;
        return value;
    };
    const std::optional<int> width = number(text.substr(0, x)), height = number(text.substr(x + 1));
    if (!width || !height) return std::nullopt;
    return RecordSize{*width, *height};
}

std::string check_record_size(std::optional<RecordFormat> format, std::optional<RecordSize> size) {
    if (!size) return {};
    if (!format) return "--record-size is for --record FILE (try --help)";
    const std::string named = std::to_string(size->width) + "x" + std::to_string(size->height);
    const auto limit = [](RecordSize s) { return std::to_string(s.width) + "x" + std::to_string(s.height); };
    if (size->width < smallest_record_size.width || size->height < smallest_record_size.height)
        return "--record-size " + named + " is smaller than " + limit(smallest_record_size) +
               ", the least that shows every pixel of 320x200 at 4:3";
    if (size->width > largest_record_size.width || size->height > largest_record_size.height)
        return "--record-size " + named + " is larger than " + limit(largest_record_size) + ", the most it records";
    // These two need even sides: 1441x1080 is refused for .mp4 but passes for .mkv.
    const bool halved_colour = *format == RecordFormat::mp4 || *format == RecordFormat::webm;
    if (halved_colour && (size->width % 2 != 0 || size->height % 2 != 0))
        return "--record-size " + named + " must be even both ways for " + record_format_extension(*format) +
               " (its colour is stored at half the size)";
    return {};
}

// A given size is used as it stands, so check_record_size has to accept it beforehand.
RecordingScreen recording_screen_for(RecordFormat format, std::optional<RecordSize> size) {
    if (size) return square_pixel_screen(size->width, size->height);
    if (format == RecordFormat::gif || format == RecordFormat::apng)
        return square_pixel_screen(recording_canvas_width, recording_canvas_height);
    return monitor_pixel_screen();
}

std::string record_formats_line() {
    return "--record writes .gif, .mp4 (H.264), .webm (VP9), .mkv (lossless) or .png/.apng (animated PNG)";
}

// An empty result also marks the formats that take no quality setting, which check_video_quality
// relies on.
std::optional<QualityRange> quality_range(RecordFormat format) {
    // H.264's CRF and VP9's CQ level: each step is a fixed ratio of
    // quantiser, so the same number looks alike across pictures.
    switch (format) {
        case RecordFormat::mp4: return QualityRange{0, 51, 22};
        case RecordFormat::webm: return QualityRange{0, 63, 32};
        default: return std::nullopt;
    }
}

void say_nothing_recorded(const std::string& program_name, const std::filesystem::path& path) {
    const std::string unwritten = output_target(path) == OutputTarget::file ? path.string() + " was not written"
                                                                            : "nothing went to " + output_name(path);
    std::fprintf(stderr, "%s: --record: the program showed no picture, so %s\n", program_name.c_str(),
                 unwritten.c_str());
}

std::string video_quality_ranges() {
    std::string ranges;
    for (const RecordFormat format : {RecordFormat::mp4, RecordFormat::webm}) {
        // Dereferenced unchecked, which holds only while every format in this list has a range in
        // quality_range.
        const QualityRange range = *quality_range(format);
        if (!ranges.empty()) ranges += ", ";
        ranges += std::to_string(range.best) + "-" + std::to_string(range.worst) + " for " +
                  record_format_extension(format);
    }
    return ranges;
}

std::string check_video_quality(std::optional<RecordFormat> format, std::optional<int> quality) {
    if (!quality) return {};
    // No recording and a format without a range both end up empty here and share one message. Past
    // that test, format is known to be set, so it can be dereferenced.
    const std::optional<QualityRange> range = format ? quality_range(*format) : std::nullopt;
    if (!range)
        return "--video-quality is for --record FILE.mp4 or FILE.webm; the other formats keep every colour (try --help)";
    // Both ends are allowed: 51 passes for .mp4 and 52 does not, though .webm takes it.
    if (*quality < range->best || *quality > range->worst)
        return "--video-quality for " + record_format_extension(*format) + " needs a number from " +
               std::to_string(range->best) + " (best) to " + std::to_string(range->worst) + ", not " +
               std::to_string(*quality);
    return {};
}

}  // namespace host
