#include "picture/converter_options.h"

#include <stdexcept>

namespace drowsmere::picture {

const char* const converter_usage =
    "Usage: drowsmere-picture [OPTIONS] IN OUT\n"
    "Converts a PNG or JPEG picture into a 320x200 PCX that the show plays well\n"
    "(its eye.dat).\n"
    "\n"
    "  --fit crop|pad   crop: fill the 4:3 screen, cutting off what does not fit\n"
    "                   (the default); pad: the whole picture, with black bars\n"
    "  --dither         Floyd-Steinberg dithering (the default)\n"
    "  --no-dither      flat areas of colour instead\n"
    "  --tone NAME      colour (the default), or one hue from black to white:\n"
    "                   gray, sepia, blue, green, or own: the picture's own\n"
    "                   hue at each lightness\n"
    "  --help           this text\n"
    "  --version        the program's version\n"
    "\n"
    "OUT appears only when it is complete. OUT - is standard output, and a device\n"
    "such as /dev/null is written in place. OUT may not be IN, nor a link to it.\n"
    "\n"
    "Exit status: 0 done, 2 bad input or command line (OUT the input itself),\n"
    "3 the output cannot be written.\n";

ConverterCommand parse_converter_command(const std::vector<std::string>& arguments) {
    ConverterCommand command;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string argument = arguments[i];
        std::string value;
        bool has_value = false;
        if (argument.rfind("--", 0) == 0) {
            if (const auto equals = argument.find('='); equals != std::string::npos) {
                value = argument.substr(equals + 1);
                argument.resize(equals);
                has_value = true;
            }
        }
        auto take_value = [&]() -> std::string {
            if (has_value) return value;
            if (i + 1 >= arguments.size()) throw std::invalid_argument(argument + " needs a value");
            return arguments[++i];
        };
        auto no_value = [&] {
            if (has_value) throw std::invalid_argument(argument + " takes no value");
        };
        if (argument == "--help" || argument == "-h") {
            no_value();
            command.help = true;
        } else if (argument == "--version") {
            no_value();
            command.version = true;
        } else if (argument == "--fit") {
            const std::string fit = take_value();
            if (fit == "crop") command.options.fit = Fit::crop;
            else if (fit == "pad") command.options.fit = Fit::pad;
            else throw std::invalid_argument("--fit is crop or pad, not '" + fit + "'");
        } else if (argument == "--dither") {
            no_value();
            command.options.dither = true;
        } else if (argument == "--no-dither") {
            no_value();
            command.options.dither = false;
        } else if (argument == "--tone") {
            const std::string name = take_value();
            const auto tone = tone_named(name);
            if (!tone) throw std::invalid_argument("--tone is one of " + std::string(tone_names) + ", not '" + name + "'");
            command.options.tone = *tone;
        } else if (argument == "--") {
            files.insert(files.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1, arguments.end());
            break;
        } else if (argument.size() > 1 && argument[0] == '-') {
            throw std::invalid_argument("unknown option " + argument);
        } else {
            files.push_back(argument);
        }
    }
    if (command.help || command.version) return command;
    if (files.size() != 2) throw std::invalid_argument("needs an input picture and an output file (IN OUT)");
    command.input = files[0];
    command.output = files[1];
    if (command.input.empty() || command.output.empty()) throw std::invalid_argument("a file name is empty");
    return command;
}

}  // namespace drowsmere::picture
