/*
 * Turns the parsed options into one refusal line, or an empty string when nothing stands in the
 * way. Each named output is first held against the files the run reads, then the frames folder and
 * the recording are looked at on their own, and last come the combinations that would share
 * standard output. The first refusal ends the search, so a command line with several conflicts
 * hears of one at a time.
 */
#include "host/app/output_checks.h"

#include <unistd.h>

#include <optional>
#include <vector>

#include "host/base/output_file.h"
#include "host/capture/capture.h"

namespace host {
namespace {

bool is_standard_output(const std::optional<std::filesystem::path>& path) {
    return path && standard_stream_named(*path) == STDOUT_FILENO;
}

std::string what_it_is(const std::filesystem::path& path) {
    return output_target(path) == OutputTarget::device ? "the device " + path.string() : output_name(path);
}

// Dereferences record_file, so the caller must have seen that it is set.
std::string check_recording(const Options& options) {
    const std::filesystem::path& path = *options.record_file;
    const OutputTarget target = output_target(path);
    const std::optional<RecordFormat> format = recording_format(options);
    // With no format known, nothing is refused here and the terminal test below still applies.
    if (target != OutputTarget::file && format && needs_seeking(*format))
        return std::string("--record: ") + (*format == RecordFormat::mp4 ? "MP4" : "an animated PNG") +
               " needs a file it can go back in, not " + what_it_is(path) +
               "; .mkv, .webm and .gif can be streamed";
    if (is_standard_output(path) && ::isatty(STDOUT_FILENO) == 1)
        return "--record: standard output is a terminal; send it to a file or a pipe";
    return {};
}

std::string check_frames(const std::filesystem::path& folder) {
    // Taken before the general test, so that "-" gets a message of its own.
    if (folder == "-") return "--frames needs a folder, and standard output cannot hold one";
    if (output_target(folder) != OutputTarget::file)
        return "--frames needs a folder, not " + what_it_is(folder);
    return {};
}

// The files the program reads from its folder (the show's picture, the
// tour's sprites): no output may be one of them.
std::vector<std::filesystem::path> program_inputs(const Options& options) {
    // Normalised, so the default folder "." gives "eye.dat" and not "./eye.dat"; the --keys-in
    // path goes in as typed.
    std::vector<std::filesystem::path> inputs = {(options.dos_dir / "eye.dat").lexically_normal(),
                                                 (options.dos_dir / "sprites.pcx").lexically_normal()};
    if (options.keys_in) inputs.push_back(*options.keys_in);
    return inputs;
}

}  // namespace

std::string check_outputs(const Options& options) {
    const std::vector<std::filesystem::path> inputs = program_inputs(options);
    const struct {
        const char* option;
        const std::optional<std::filesystem::path>& path;
    } outputs[] = {
        {"--record", options.record_file},
        {"--pacing-log", options.pacing_log},
        {"--frames", options.frames_dir},
        {"--keys-out", options.keys_out},
    };
    for (const auto& output : outputs) {
        if (!output.path) continue;
        if (std::string refusal = refuse_output_over_input(*output.path, inputs); !refusal.empty())
            return output.option + (": " + refusal);
    }
    if (options.frames_dir)
        if (std::string refusal = check_frames(*options.frames_dir); !refusal.empty()) return refusal;
    if (options.record_file)
        if (std::string refusal = check_recording(options); !refusal.empty()) return refusal;
    if (is_standard_output(options.record_file) && is_standard_output(options.pacing_log))
        return "--record and --pacing-log cannot both go to standard output";
    // With the pair above, this covers every pairing of the three outputs that can go to standard
    // output; "-" for --frames was refused earlier.
    if (is_standard_output(options.keys_out) && (is_standard_output(options.record_file) || is_standard_output(options.pacing_log)))
        return "--keys-out and another output cannot both go to standard output";
    // At most one output can be on standard output by now, hence "an output" in the message.
    if (options.terminal && writes_to_standard_output(options))
        return "--terminal draws on standard output, which an output already takes: choose one";
    return {};
}

bool writes_to_standard_output(const Options& options) {
    return is_standard_output(options.record_file) || is_standard_output(options.pacing_log) ||
           is_standard_output(options.keys_out);
}

}  // namespace host
