/*
 * Turns the command line into an Options value, or into the one message that says what is wrong
 * with it. The arguments are walked once from left to right: plain flags set a bool, while options
 * with a value go through a table of setters, each of which returns an empty string or its
 * complaint. The first complaint ends the walk. Checks that weigh one option against another wait
 * until the walk is over, so the order in which options are typed does not matter to them. The
 * help text is kept in step with the tables by hand.
 */
#include "host/app/options.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/capture/capture.h"
#include "pc/key_log.h"
#include "pc/key_names.h"
#include "pc/timeline.h"

namespace host {
namespace {

// Takes digits only, up to and including max: a sign, a space or anything left over after the
// number fails. On failure out may already hold the number that was too big (700 against a max of
// 640), so callers parse into a local and copy it only on success.
bool parse_unsigned(const std::string& text, std::uint64_t max, std::uint64_t& out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc{} && ptr == end && out <= max;
}

// A plain decimal number of seconds: digits, then optionally a point and
// more digits. No sign, exponent, hexadecimal or space, which a general
// number reader would take in its own ways.
bool parse_seconds(const std::string& text, double& out) {
    const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    const std::size_t point = text.find('.');
    const std::string whole = text.substr(0, point);
    const std::string fraction = point == std::string::npos ? "1" : text.substr(point + 1);
    if (whole.empty() || fraction.empty() || !std::all_of(whole.begin(), whole.end(), is_digit) ||
        !std::all_of(fraction.begin(), fraction.end(), is_digit))
        return false;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out, std::chars_format::fixed);
    // The limit is one day and is itself left out: 86399.9 passes, 86400 does not.
    return ec == std::errc{} && ptr == end && out < 86'400.0;
}

// SECONDS or SECONDS:KEY, for --key-at and --key-up-at; the space bar when no
// key is named.
std::string parse_scheduled_key(const std::string& option, const std::string& text, bool release,
                                std::vector<ScheduledKey>& out) {
    // Without a colon, find gives npos and substr(0, npos) is the whole text, so one call serves
    // both forms. For 2.5:esc the time is 2.5 and the key name is esc.
    const std::size_t colon = text.find(':');
    ScheduledKey scheduled{.release = release};
    if (!parse_seconds(text.substr(0, colon), scheduled.seconds))
        return option + " needs a time in seconds under a day, such as 5 or 2.5, and then :KEY if need be, not '" +
               text + "'";
    // Where no colon is given, the key keeps the default that ScheduledKey gives it.
    if (colon != std::string::npos) {
        const std::string name = text.substr(colon + 1);
        const std::optional<pc::Key> key = pc::key_named(name);
        if (!key)
            return option + " has no key called '" + name + "' in '" + text + "' (keys are such as " +
                   std::string(pc::key_name_examples) + ")";
        scheduled.key = *key;
    }
    // Reached only once both parts are good. Each use of either option adds an entry to the same
    // list, presses and releases together, in the order they were typed.
    out.push_back(scheduled);
    return {};
}

// SECONDS or rN, for --start-at and --stop-at: the retrace whose picture is
// on the screen at that moment.
std::string parse_moment(const std::string& option, const std::string& text, std::optional<std::uint64_t>& out) {
    std::uint64_t retrace = 0;
    double seconds = 0;
    // r120 is retrace 120. A retrace past the last one a key log can hold fails here and falls
    // through to the seconds reader, which refuses the r, so it ends in the message below.
    if (text.size() > 1 && text[0] == 'r' && parse_unsigned(text.substr(1), pc::last_loggable_retrace, retrace)) {
        out = retrace;
        return {};
    }
    if (parse_seconds(text, seconds)) {
        // The cast drops the fraction: a moment part of the way through retrace N gives N, whose
        // picture is still on the screen then, and not the one after it.
        out = static_cast<std::uint64_t>(pc::timeline::from_seconds(seconds) / pc::timeline::frame_period);
        return {};
    }
    return option + " needs a time in seconds under a day (such as 5 or 2.5) or rN for retrace N, not '" + text + "'";
}

// The recording's kind is known, from --record-format or the extension, and
// the two do not disagree.
std::string check_recording(const Options& o) {
    // With no recording there is nothing to match, but a format given on its own is refused
    // instead of being silently ignored.
    if (!o.record_file) return o.record_format ? "--record-format is for --record FILE (try --help)" : "";
    const std::optional<RecordFormat> named = record_format_for(*o.record_file);
    // Neither source knows the kind, so no recorder could be picked. With --record-format given, a
    // name that says nothing is fine.
    if (!o.record_format && !named)
        return "cannot record to " + o.record_file->string() + ": " + record_formats_line() +
               "; for standard output (-) or a device, name one with --record-format";
    // Compared only when both sources have an answer: gif named for a file ending in .mp4 is
    // refused. The substr takes off the extension's first character, its point, to give the word
    // the user would type.
    if (o.record_format && named && *named != *o.record_format)
        return "--record-format " + record_format_extension(*o.record_format).substr(1) + " does not match " +
               o.record_file->string();
    return {};
}

// Edits (a letter put in, left out or changed) between two words.
std::size_t edit_distance(const std::string& a, const std::string& b) {
    // One row of the usual edit distance table is enough: after step i, row[j] is the distance
    // from the first i letters of a to the first j letters of b.
    std::vector<std::size_t> row(b.size() + 1);
    // From no letters at all, reaching the first j letters of b takes j insertions.
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // Holds the previous row's value one column to the left, which row itself has already lost
        // by the time it is needed.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // Saved before it is overwritten, since it becomes the diagonal for the next column.
            const std::size_t above = row[j];
            // The cheapest of dropping a letter of a, putting in a letter of b, or going on from
            // the diagonal, which is free when the two letters match and costs one when they
            // differ.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The one option `typed` most likely meant: the start of exactly one, or the
// only one closest to it, at most two edits away. Nothing for a word far
// from every option: a wrong guess would send the reader the wrong way.
std::string option_meant(const std::string& typed, const std::vector<std::string>& known) {
    // A word without a leading dash is more likely a stray file name than a misspelt option.
    if (typed.rfind("-", 0) != 0) return {};
    std::vector<std::string> starting;
    // A bare "--" begins every option in the list, so it takes more than two characters to count
    // as the start of one.
    for (const std::string& option : known)
        if (typed.size() > 2 && option.rfind(typed, 0) == 0) starting.push_back(option);
    // --full can only become --fullscreen. --scal begins both --scale and --scaling, so it goes on
    // to the distance check, where --scale wins at one edit against three.
    if (starting.size() == 1) return starting.front();
    constexpr std::size_t farthest = 2;
    // Starting one past the limit means that only an option within two edits can set meant; with
    // none that near, it stays empty.
    std::size_t best = farthest + 1;
    std::string meant;
    bool tied = false;
    for (const std::string& option : known) {
        const std::size_t distance = edit_distance(typed, option);
        if (distance < best) {
            best = distance;
            meant = option;
            // A closer option clears a tie among those farther away.
            tied = false;
        } else if (distance == best) {
            // Two options equally near leave no single answer. A tie at the starting value of
            // three does no harm, as meant is still empty then.
            tied = true;
        }
    }
    return tied ? std::string() : meant;
}

std::string unknown_option_message(const std::string& argument, const std::vector<std::string>& known) {
    // With no = in the argument, find gives npos and name is the whole argument.
    const std::string name = argument.substr(0, argument.find('='));
    // For --window=1 the name is known but the argument as a whole is not. Options that do take a
    // value were split at the = and found before this is called, so what arrives here is a flag,
    // --help or --version with a value stuck on.
    if (std::find(known.begin(), known.end(), name) != known.end() && name != argument)
        return name + " takes no value, not '" + argument + "' (try --help)";
    const std::string meant = option_meant(name, known);
    if (!meant.empty()) return "unknown option '" + argument + "': did you mean " + meant + "? (try --help)";
    return "unknown option '" + argument + "' (try --help)";
}

}  // namespace

// On an error the options hold whatever was set before it, so callers must look at error first. An
// option given twice keeps its last value, apart from the scheduled keys, which add up.
ParseResult parse_options(const std::vector<std::string>& arguments) {
    ParseResult result;
    Options& o = result.options;

    using Setter = std::function<std::string(const std::string&)>;
    // The setters hold a reference to o, so the table must not outlive this call. A setter that
    // returns text has refused the value; an empty string means it was taken.
    const std::map<std::string, Setter> with_value = {
        {"--frames", [&](const std::string& v) -> std::string {
             if (v.empty()) return "--frames needs a folder";
             o.frames_dir = v;
             return {};
         }},
        {"--record", [&](const std::string& v) -> std::string {
             if (v.empty()) return "--record needs a file name (FILE.gif)";
             o.record_file = v;
             return {};
         }},
        {"--record-format", [&](const std::string& v) -> std::string {
             // Stored before it is checked: an unknown word leaves the option empty, which the
             // next line turns into the error.
             o.record_format = record_format_named(v);
             if (!o.record_format) return "--record-format needs gif, mp4, webm, mkv, png or apng, not '" + v + "'";
             return {};
         }},
        {"--record-size", [&](const std::string& v) -> std::string {
             o.record_size = parse_record_size(v);
             if (!o.record_size) return "--record-size needs a width and height such as 1440x1080, not '" + v + "'";
             return {};
         }},
        {"--video-quality", [&](const std::string& v) -> std::string {
             // Any whole number here: the recording's format says which are good.
             std::uint64_t quality = 0;
             if (!parse_unsigned(v, 1'000'000, quality))
                 return "--video-quality needs a whole number (" + video_quality_ranges() + "), not '" + v + "'";
             // The bound of 1,000,000 above keeps this cast to int from overflowing. The range for
             // the format is checked after the walk, as --record may come later on the line.
             o.video_quality = static_cast<int>(quality);
             return {};
         }},
        {"--terminal-graphics", [&](const std::string& v) -> std::string {
             static const std::map<std::string, TerminalGraphics> modes = {
                 {"auto", TerminalGraphics::automatic},
                 {"symbols", TerminalGraphics::symbols},
                 {"sixels", TerminalGraphics::sixels},
                 {"kitty", TerminalGraphics::kitty},
             };
             const auto mode = modes.find(v);
             if (mode == modes.end()) return "--terminal-graphics needs auto, symbols, sixels or kitty, not '" + v + "'";
             o.terminal_graphics = mode->second;
             // Choosing how the terminal draws also asks for the terminal, which makes the option
             // count as naming a front end.
             o.terminal = true;
             return {};
         }},
        {"--terminal-colours", [&](const std::string& v) -> std::string {
             static const std::map<std::string, TerminalColours> depths = {
                 {"16", TerminalColours::ansi_16},
                 {"256", TerminalColours::indexed_256},
                 {"24bit", TerminalColours::truecolour},
             };
             const auto depth = depths.find(v);
             if (depth == depths.end()) return "--terminal-colours needs 16, 256 or 24bit, not '" + v + "'";
             o.terminal_colours = depth->second;
             // Asks for the terminal too, as --terminal-graphics does.
             o.terminal = true;
             return {};
         }},
        {"--scale", [&](const std::string& v) -> std::string {
             std::uint64_t scale = 0;
             // parse_unsigned has an upper limit only, so zero needs a test of its own.
             if (!parse_unsigned(v, 16, scale) || scale == 0) return "--scale needs a whole number from 1 to 16, not '" + v + "'";
             o.window_scale = static_cast<int>(scale);
             return {};
         }},
        {"--scaling", [&](const std::string& v) -> std::string {
             static const std::map<std::string, WindowScaling> ways = {
                 {"sharp", WindowScaling::sharp},
                 {"nearest", WindowScaling::nearest},
                 {"square", WindowScaling::square},
             };
             const auto way = ways.find(v);
             if (way == ways.end()) return "--scaling needs sharp, nearest or square, not '" + v + "'";
             o.window_scaling = way->second;
             return {};
         }},
        {"--pacing-log", [&](const std::string& v) -> std::string {
             if (v.empty()) return "--pacing-log needs a file";
             o.pacing_log = v;
             return {};
         }},
        {"--dir", [&](const std::string& v) -> std::string {
             if (v.empty()) return "--dir needs a folder";
             o.dos_dir = v;
             return {};
         }},
        {"--key-at", [&](const std::string& v) { return parse_scheduled_key("--key-at", v, false, o.scheduled_keys); }},
        {"--key-up-at",
         [&](const std::string& v) { return parse_scheduled_key("--key-up-at", v, true, o.scheduled_keys); }},
        {"--keys-in", [&](const std::string& v) -> std::string {
             if (v.empty()) return "--keys-in needs a key log file";
             o.keys_in = v;
             return {};
         }},
        {"--keys-out", [&](const std::string& v) -> std::string {
             if (v.empty()) return "--keys-out needs a file";
             o.keys_out = v;
             return {};
         }},
        {"--start-at", [&](const std::string& v) { return parse_moment("--start-at", v, o.start_retrace); }},
        {"--stop-at", [&](const std::string& v) { return parse_moment("--stop-at", v, o.stop_retrace); }},
        {"--memory", [&](const std::string& v) -> std::string {
             std::uint64_t kib = 0;
             // Zero is accepted here, unlike for --scale.
             if (!parse_unsigned(v, 640, kib)) return "--memory needs a size in KiB from 0 to 640, not '" + v + "'";
             o.memory_kib = static_cast<std::uint32_t>(kib);
             return {};
         }},
        {"--tick-start", [&](const std::string& v) -> std::string {
             std::uint64_t ticks = 0;
             // The limit is the largest value 16 bits hold, so the cast below loses nothing.
             if (!parse_unsigned(v, 65535, ticks)) return "--tick-start needs a count from 0 to 65535, not '" + v + "'";
             o.tick_start = static_cast<std::uint16_t>(ticks);
             return {};
         }},
    };

    // These point into result.options, which stays put until the return, so setting a flag through
    // the table sets the option itself.
    const std::map<std::string, bool*> flags = {
        {"--window", &o.window},
        {"--fullscreen", &o.fullscreen},
        {"--exit-at-end", &o.exit_at_end},
        {"--no-display", &o.no_display},
        {"--terminal", &o.terminal},
    };

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // The walk goes on after --help, so a mistake later on the line still produces an error
        // alongside show_help; the same holds for --version.
        if (argument == "--help" || argument == "-h") {
            o.show_help = true;
            continue;
        }
        if (argument == "--version") {
            o.show_version = true;
            continue;
        }
        // Matched against the whole argument, so --window=1 is not taken for --window and ends up
        // in the unknown option message, which explains that it takes no value.
        if (const auto flag = flags.find(argument); flag != flags.end()) {
            *flag->second = true;
            continue;
        }
        std::string name = argument, value;
        bool has_value = false;
        // Split at the first = only, so that a value may contain one: --record=a=b.gif names the
        // file a=b.gif. Words that do not begin with two dashes are left whole.
        if (const auto eq = argument.find('='); argument.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = argument.substr(0, eq);
            value = argument.substr(eq + 1);
            // Tells --record= with an empty value, which the setter refuses, from --record with
            // none, which takes the next argument.
            has_value = true;
        }
        const auto option = with_value.find(name);
        if (option == with_value.end()) {
            // Gathered from the tables, so that a new option is suggested without further work;
            // only the two options handled by hand above need naming here.
            std::vector<std::string> known = {"--help", "--version"};
            for (const auto& entry : with_value) known.push_back(entry.first);
            for (const auto& entry : flags) known.push_back(entry.first);
            result.error = unknown_option_message(argument, known);
            return result;
        }
        if (!has_value) {
            // The option is the last word on the line, so there is no argument left to take.
            if (i + 1 >= arguments.size()) {
                result.error = name + " needs a value (try --help)";
                return result;
            }
            // Taken as it stands, even with a leading dash, which is what lets "--record -" mean
            // standard output. Moving i on keeps the loop from reading the value as an option.
            value = arguments[++i];
        }
        if (std::string error = option->second(value); !error.empty()) {
            result.error = error;
            return result;
        }
    }
    // From here on each check runs only while there is no error, so the first one found is the one
    // reported.
    if (o.no_display && (o.window || o.fullscreen)) result.error = "--no-display leaves no window to show (try --help)";
    // Without --start-at the run is shown from retrace 0, so --stop-at r0 is refused, as is a stop
    // equal to the start: at least one retrace has to lie between them.
    if (result.error.empty() && o.stop_retrace && *o.stop_retrace <= o.start_retrace.value_or(0))
        result.error = "--stop-at must come after --start-at (retrace " + std::to_string(*o.stop_retrace) +
                       " is not after retrace " + std::to_string(o.start_retrace.value_or(0)) + ")";
    // Goes before the quality and size checks: once it passes, a recording has a known format for
    // them to judge against.
    if (result.error.empty()) result.error = check_recording(o);
    // Both this and the size check get the format from recording_format, which is empty when
    // nothing is recorded.
    if (result.error.empty()) result.error = check_video_quality(recording_format(o), o.video_quality);
    if (result.error.empty()) result.error = check_record_size(recording_format(o), o.record_size);
    return result;
}

std::optional<RecordFormat> recording_format(const Options& options) {
    // The named format wins over the file's extension. After a successful parse the two cannot
    // disagree, so the order matters only where the name says nothing, as for standard output. The
    // front ends ask this same function, so the recorder gets the format that was checked.
    if (options.record_format) return options.record_format;
    return options.record_file ? record_format_for(*options.record_file) : std::nullopt;
}

// The limits, defaults and words in this text repeat what the setters accept, and nothing ties the
// two together: change both at once. The three parts from words go in as they are. A line end is
// added after the description, but files runs straight into the Environment paragraph and so has
// to bring its own.
std::string usage_text(const std::string& program, const ProgramWords& words) {
    return "Usage: " + program + " [OPTION]...\n" + words.description +
           "\n"
           "Front ends (without any: a window if there is a display, else the terminal\n"
           "if standard output is one):\n"
           "  --terminal         show the program in this terminal, at its own pace\n"
           "  --terminal-graphics MODE\n"
           "                     how the terminal draws: auto (default), symbols, sixels\n"
           "                     or kitty; implies --terminal\n"
           "  --terminal-colours DEPTH\n"
           "                     the colours the terminal is sent: 16, 256 or 24bit\n"
           "                     (default: 24bit where COLORTERM is truecolor or 24bit,\n"
           "                     256 where TERM names 256color, else 16); implies --terminal\n"
           "  --record FILE      write the whole run as one recording, the kind chosen by\n"
           "                     the extension: .gif, .mp4 (H.264), .webm (VP9), .mkv\n"
           "                     (lossless H.264 in RGB) or .png/.apng (animated PNG); on\n"
           "                     the virtual clock unless a terminal or window shows it too\n"
           "  --record-format KIND\n"
           "                     the kind of recording where FILE's name does not say it\n"
           "                     (standard output, a device): gif, mp4, webm, mkv or png\n"
           "  --record-size WxH  the recording's size in square pixels, the picture\n"
           "                     sharp-scaled to 4:3 in it, such as 1440x1080 (default:\n"
           "                     640x480 for .gif and .png; 640x400 of 4:3's own pixels\n"
           "                     for the videos); 320x240 to 3840x2160, even for .mp4/.webm\n"
           "  --video-quality N  .mp4 0-51 (default 22), .webm 0-63 (default 32): lower\n"
           "                     keeps more of the picture, in a bigger file\n"
           "  --frames DIR       play on the virtual clock and write every frame the monitor\n"
           "                     shows to DIR as an indexed PNG, listed in DIR/frames.csv\n"
           "  --window           play on the real clock in a window (the default when\n"
           "                     nothing else is named and a desktop is there)\n"
           "  --scale N          the window's starting size: N x 320x240 (default: the\n"
           "                     largest leaving a tenth of the desktop free, at least 2)\n"
           "  --scaling WAY      how the window scales the picture: sharp (default: whole\n"
           "                     steps, then smoothed to 4:3), nearest (4:3 by the nearest\n"
           "                     pixel) or square (square pixels, whole steps, no 4:3)\n"
           "  --fullscreen       start the window in full screen\n"
           "  --exit-at-end      close the window as the program ends, instead of keeping\n"
           "                     its last screen until a key or a click\n"
           "  --pacing-log FILE  write when each retrace reached the window, as CSV\n"
           "  --no-display       play on the real clock with no front end at all\n"
           "\n"
           "The machine:\n"
           "  --dir DIR          the folder the program sees as its current folder\n"
           "                     (default: the current folder)\n"
           "  --key-at SECONDS[:KEY]\n"
           "                     a key is pressed at this time on the program's clock, in\n"
           "                     decimal seconds such as 5 or 2.5 (0: before the program\n"
           "                     starts): KEY, else the space bar. Keys are named as space,\n"
           "                     esc, enter, tab, backspace, up, down, left, right, home,\n"
           "                     end, pgup, pgdn, ins, del, f1-f10, pad0-pad9, a-z, 0-9 or\n"
           "                     a character typed without Shift (- = [ ] ; ' , . /); the\n"
           "                     key stays held until a --key-up-at for it; may be given\n"
           "                     more than once\n"
           "  --key-up-at SECONDS[:KEY]\n"
           "                     the key (else the space bar) is let go at this time\n"
           "                     (keys arrive at the first retrace at or after their time)\n"
           "  --keys-out FILE    write every key the PC received, with its retrace, as a\n"
           "                     key log when the run ends (also when it is stopped)\n"
           "  --keys-in FILE     replay a key log: each key arrives at its retrace, beside\n"
           "                     any live keys; the same log gives the same pictures\n"
           "  --start-at T       show the run from moment T: SECONDS (decimal) or rN for\n"
           "                     retrace N; the run gets there on the virtual clock, and\n"
           "                     the first picture is the one on the screen at T\n"
           "  --stop-at T        end the run at moment T (after --start-at): the outputs are\n"
           "                     finished, whole, and the status is 0\n"
           "  --memory KIB       conventional memory DOS leaves to the program (default 600)\n"
           "  --tick-start N     the BIOS tick count at boot, 0-65535 (default 0)\n"
           "\n"
           "  --help             show this help and exit\n"
           "  --version          show the version and exit\n"
           "\n"
           "Keys in the window:\n"
           "  Pause or F9        stop the show's clock, holding the picture; again: go on\n"
           "  F10 or Right       while stopped: go on by exactly one retrace\n"
           "  Left               while stopped: go back one retrace\n"
           "  Page Down, Page Up while stopped: go on or back one second\n"
           "  Home               while stopped: back to the start\n"
           "  F11 or Alt+Enter   full screen on and off\n"
           "  F12                save the picture as NAME-RETRACE.png in the current folder\n"
           "  any other key      a key press for the program (the show ends early)\n"
           "  once the program has ended, a key, a click or closing the window ends the\n"
           "  process; closing it before then ends the program with status 4\n"
           "\n"
           "Output files appear only once whole; until then they are written as\n"
           "FILE.XXXXXX.partial, and a later run removes those that a killed run left.\n"
           "FILE - is standard output (the program's own text then goes to standard\n"
           "error), and a device such as /dev/null is written in place: both for .gif,\n"
           ".webm, .mkv and the pacing log only, as .mp4 and animated .png need a file\n"
           "they can go back in. An output may not be one of the program's input files.\n"
           "\n" +
           words.files +
           "Environment: DISPLAY and WAYLAND_DISPLAY name the desktop for the window;\n"
           "SDL_RENDER_DRIVER chooses how SDL draws in it (software where there is no GPU).\n"
           "TERM and COLORTERM say what the terminal can draw: a TERM of dumb, or none,\n"
           "cannot show the program.\n"
           "\n" +
           words.exit_statuses;
}

}  // namespace host
