// drowsmere-picture IN OUT: a picture to a 256-colour PCX for the show or any program.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "host/base/front_end_error.h"
#include "host/base/output_file.h"
#include "picture/bad_picture.h"
#include "picture/convert_picture.h"
#include "picture/converter_options.h"
#include "picture/input_file.h"

namespace picture = drowsmere::picture;

namespace {

constexpr int bad_input = 2;
constexpr int cannot_write = 3;

int fail(const std::string& line, int status) {
    std::fprintf(stderr, "drowsmere-picture: %s\n", line.c_str());
    return status;
}

// The tone the picture was given and why, so that a user who wants the
// other knows it was a choice and how to make their own.
std::string tone_choice_line(const std::string& output, const picture::ToneChoice& chosen) {
    char why[160];
    if (chosen.tone == picture::Tone::colour)
        std::snprintf(why, sizeof why,
                      "in colour: its hues drift %.1f in %d brightening steps, at most %g (--tone chooses another)",
                      chosen.colour_drift, picture::drift_steps, picture::most_colour_drift);
    else
        std::snprintf(why, sizeof why,
                      "in tone %s: in colour its hues would drift %.1f in %d brightening steps, more than %g "
                      "(--tone colour keeps it in colour)",
                      std::string(picture::name_of(chosen.tone)).c_str(), chosen.colour_drift, picture::drift_steps,
                      picture::most_colour_drift);
    return output + ": " + why;
}

}  // namespace

int main(int argc, char** argv) {
    // The resampler's own notes would be a second, unasked-for voice on stderr.
    av_log_set_level(AV_LOG_QUIET);
    picture::ConverterCommand command;
    try {
        command = picture::parse_converter_command(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::invalid_argument& error) {
        return fail(std::string(error.what()) + " (see --help)", bad_input);
    }
    if (command.help) {
        std::fputs(picture::converter_usage, stdout);
        return 0;
    }
    if (command.version) {
        std::puts("drowsmere-picture " DROWSMERE_VERSION);
        return 0;
    }
    // Checked before anything is read or written: the input is never lost
    // to its own conversion, whatever link leads from one name to the other.
    if (const std::string refusal = host::refuse_output_over_input(command.output, {command.input}); !refusal.empty())
        return fail(refusal, bad_input);
    if (host::standard_stream_named(command.output) == STDOUT_FILENO && ::isatty(STDOUT_FILENO) == 1)
        return fail("standard output is a terminal; send it to a file or a pipe", bad_input);
    std::vector<std::uint8_t> file;
    std::optional<picture::ToneChoice> chosen;
    try {
        // Everything is read and converted before the output is created, so
        // a refused input leaves no file behind, not even a working one.
        const std::vector<std::uint8_t> input = picture::read_input_file(command.input);
        picture::Converted converted = picture::convert(input, command.options);
        file = picture::encode_show_picture(converted.picture);
        chosen = converted.chosen;
    } catch (const picture::BadPicture& error) {
        return fail(command.input + ": " + error.what(), bad_input);
    } catch (const std::bad_alloc&) {
        return fail(command.input + ": not enough memory to convert it", bad_input);
    } catch (const std::exception& error) {
        return fail(command.input + ": " + error.what(), bad_input);
    }
    try {
        host::OutputFile output(command.output);
        output.write(std::as_bytes(std::span(file)));
        output.commit();
    } catch (const host::FrontEndError& error) {
        return fail(error.what(), cannot_write);
    }
    // On standard error, as OUT may be standard output.
    if (chosen) std::fprintf(stderr, "drowsmere-picture: %s\n", tone_choice_line(command.output, *chosen).c_str());
    return 0;
}
