/*
 * Holds the converter's usage text and turns its argument list into a ConverterCommand. One pass
 * over the arguments fills in the options and collects file names, noting on the way which options
 * were given. Rules that join two options are checked only after that pass, so the order on the
 * command line does not matter. A bad command line leaves by exception, so a caller gets no
 * half-filled command.
 */
#include "picture/converter_options.h"

#include <stdexcept>

namespace drowsmere::picture {

// Changing either constant stops the build until the 8 and the 4 in the --tone paragraph are
// changed with it.
static_assert(most_colour_drift == 8.0 && drift_steps == 4, "the usage below gives the rule's figures");

// The figures in the text hang together: entries 46 to 221 are 176 places, as many as --tone has
// steps, and the highest raised 32 times reaches 221 + 32 = 253, just below the show's black at
// 254. Change one and the others need checking.
const char* const converter_usage =
    "Usage: drowsmere-picture [OPTIONS] IN OUT\n"
    "Converts a PNG or JPEG picture into a 320x200, 256-colour PCX that a\n"
    "mode-13h program loads (load_pcx, load_picture_into): a photo fitted to the\n"
    "4:3 screen and its colours chosen, or, with --exact, art already made for\n"
    "256 colours kept as it is.\n"
    "\n"
    "  --for show|any   whose palette rules the picture keeps to:\n"
    "                   show (the default): the Drowsmere show's eye.dat; the\n"
    "                   colours, sorted dark to light, take entries 46-221, so\n"
    "                   that the show's banner (32-45), its brightening (each\n"
    "                   index up by 1, 32 times), its black 254 and white 255\n"
    "                   leave the picture whole;\n"
    "                   any: a program of your own; the whole palette is the\n"
    "                   picture's, up to 256 colours sorted dark to light from 0\n"
    "  --exact          a palette PNG (8 bits a pixel or fewer) of exactly\n"
    "                   320x200 kept as it is, for art and sprite sheets: its\n"
    "                   own indexes, and its own palette at the DAC's 6 bits a\n"
    "                   component (each 8-bit value >> 2); other PNGs, JPEGs\n"
    "                   and other sizes are refused. Implies --for any and\n"
    "                   takes none of the options below\n"
    "  --fit crop|pad   crop: fill the 4:3 screen, cutting off what does not fit\n"
    "                   (the default); pad: the whole picture, with black bars\n"    "  --focus top|centre|bottom\n"
    "                   which part --fit crop keeps of a picture taller than\n"
    "                   4:3: its top (a portrait's face), middle (the default)\n"
    "                   or bottom\n"
    "  --dither         Floyd-Steinberg dithering (the default)\n"
    "  --no-dither      flat areas of colour instead\n"
    "  --tone NAME      colour, or one hue from black to white in 176 steps:\n"
    "                   gray, sepia, blue, green, or own: the picture's own hue\n"
    "                   at each lightness (--for any: the steps at entries\n"
    "                   0-175, the rest black). Without it, for the show:\n"
    "                   colour, unless its hues would drift more than 8 (CIE\n"
    "                   a*b*, the mean over the brightened rows) in 4 of the\n"
    "                   show's brightening steps, then own; said on standard\n"
    "                   error. For any program: colour\n"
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
    // --exact keeps the picture as it is: an option that would change it is
    // a contradiction, said rather than ignored.
    std::string changes_the_picture;
    // These flags record what was typed, which the options alone cannot tell: a default target and
    // an explicit --for show both read as Target::show, yet only the second contradicts --exact.
    bool for_show = false;
    bool focus_given = false;
    bool tone_given = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // A copy, because an option written with = is cut down to its name below, while the
        // caller's list stays as it was.
        std::string argument = arguments[i];
        std::string value;
        bool has_value = false;
        // Splits at the first = only, so --tone=sepia becomes --tone with the value sepia, and a
        // value may itself contain =. Arguments without two leading dashes are left whole, so a
        // file named a=b.png keeps its name.
        if (argument.rfind("--", 0) == 0) {
            if (const auto equals = argument.find('='); equals != std::string::npos) {
                value = argument.substr(equals + 1);
                argument.resize(equals);
                has_value = true;
            }
        }
        // Returns the text after = if there was one, even when empty, and otherwise consumes the
        // next argument by advancing the loop's own i. That next argument is taken whatever it
        // looks like: in --fit --dither the value is --dither, which the --fit branch then
        // rejects.
        auto take_value = [&]() -> std::string {
            if (has_value) return value;
            if (i + 1 >= arguments.size()) throw std::invalid_argument(argument + " needs a value");
            return arguments[++i];
        };
        auto no_value = [&] {
            if (has_value) throw std::invalid_argument(argument + " takes no value");
        };
        // Parsing goes on after --help and --version, so an unknown option later in the list still
        // throws.
        if (argument == "--help" || argument == "-h") {
            no_value();
            command.help = true;
        } else if (argument == "--version") {
            no_value();
            command.version = true;
        } else if (argument == "--exact") {
            no_value();
            command.options.exact = true;
        } else if (argument == "--for") {
            const std::string target = take_value();
            if (target == "show") command.options.target = Target::show;
            else if (target == "any") command.options.target = Target::any;
            else throw std::invalid_argument("--for is show or any, not '" + target + "'");
            // Assigned rather than only set, so that the last --for wins here as it does in the
            // options: --for show --for any leaves this false and can go with --exact.
            for_show = command.options.target == Target::show;
        } else if (argument == "--fit") {
            const std::string fit = take_value();
            if (fit == "crop") command.options.fit = Fit::crop;
            else if (fit == "pad") command.options.fit = Fit::pad;
            else throw std::invalid_argument("--fit is crop or pad, not '" + fit + "'");
            // Holds the latest such option's name for the error message; empty means none was
            // given. It is set even when the value equals the default, so --exact --fit crop is
            // refused too.
            changes_the_picture = argument;
        } else if (argument == "--focus") {
            const std::string focus = take_value();
            if (focus == "top") command.options.focus = Focus::top;
            else if (focus == "centre" || focus == "center") command.options.focus = Focus::centre;
            else if (focus == "bottom") command.options.focus = Focus::bottom;
            else throw std::invalid_argument("--focus is top, centre or bottom, not '" + focus + "'");
            focus_given = true;
            changes_the_picture = argument;
        } else if (argument == "--dither") {
            no_value();
            command.options.dither = true;
            changes_the_picture = argument;
        } else if (argument == "--no-dither") {
            no_value();
            command.options.dither = false;
            changes_the_picture = argument;
        } else if (argument == "--tone") {
            const std::string name = take_value();
            const auto tone = tone_named(name);
            if (!tone) throw std::invalid_argument("--tone is one of " + std::string(tone_names) + ", not '" + name + "'");
            command.options.tone = *tone;
            tone_given = true;
            changes_the_picture = argument;
        } else if (argument == "--") {
            // Everything after a bare -- is a file name, which lets names beginning with a dash
            // through. The +1 skips the -- itself.
            files.insert(files.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1, arguments.end());
            break;
        } else if (argument.size() > 1 && argument[0] == '-') {
            // The size test in this branch lets a lone - through to the file names, where the
            // usage text gives it the meaning of standard output.
            throw std::invalid_argument("unknown option " + argument);
        } else {
            files.push_back(argument);
        }
    }
    // Must come before the checks below, or --help on its own would be refused for lacking its two
    // files.
    if (command.help || command.version) return command;
    if (command.options.exact) {
        if (!changes_the_picture.empty())
            throw std::invalid_argument("--exact keeps the picture as it is and takes no " + changes_the_picture);
        if (for_show)
            throw std::invalid_argument("--exact keeps the picture's own palette, which the show's rules would "
                                        "break: it is --for any");
        // Set after the for_show test, since the default target is show and --exact without --for
        // has to end up as any.
        command.options.target = Target::any;
    }
    // Compares the final fit, so --focus top --fit pad and --fit pad --focus top are both refused,
    // while --focus alone passes because crop is the default.
    if (focus_given && command.options.fit == Fit::pad)
        throw std::invalid_argument("--focus chooses the part --fit crop keeps; --fit pad keeps the whole picture");
    // An explicit --tone colour therefore switches the choosing off, although it names the default
    // tone: only leaving --tone out for the show lets the picture decide.
    command.options.choose_tone = !tone_given && !command.options.exact && command.options.target == Target::show;
    if (files.size() != 2) throw std::invalid_argument("needs an input picture and an output file (IN OUT)");
    command.input = files[0];
    command.output = files[1];
    if (command.input.empty() || command.output.empty()) throw std::invalid_argument("a file name is empty");
    return command;
}

}  // namespace drowsmere::picture
