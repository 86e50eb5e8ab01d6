/*
 * Builds the program's own parts of --help as finished text, printing nothing. program_words
 * gathers the description, the files and the exit statuses, and wrap breaks each of them into
 * lines. A detail left out gets general words, except the files, whose part is then empty.
 */
#include "host/app/program_help.h"

#include <string_view>
#include <vector>

namespace host {
namespace {

// The longest line --help writes, so that it reads in any terminal; the
// table of statuses keeps a margin, as the table of options does.
constexpr std::size_t line_width = 80;
constexpr std::size_t table_width = 78;
// Where an exit status's meaning starts: after "  128+N    ".
constexpr std::size_t meaning_column = 11;

// `text` broken between words into lines of at most `width`, the first
// starting after `first` and the others after `indent` spaces.
std::string wrap(std::string_view text, const std::string& first, std::size_t indent,
                 std::size_t width = line_width) {
    std::string out = first, line_start_pad(indent, ' ');
    std::size_t line_length = first.size();
    bool line_empty = true;
    std::size_t start = 0;
    while (start < text.size()) {
        // The last word has no space after it: find gives npos, cut here to the text's size, and
        // start then passes the end and stops the loop.
        const std::size_t end = std::min(text.find(' ', start), text.size());
        const std::string_view word = text.substr(start, end - start);
        start = end + 1;
        // Two spaces in a row give an empty word; skipping it makes them one.
        if (word.empty()) continue;
        // The 1 is the space before the word: at width 80, a line of 75 takes a word of 4 letters
        // but not one of 5. A word too long for a whole line is left uncut and overruns.
        if (!line_empty && line_length + 1 + word.size() > width) {
            out += "\n" + line_start_pad;
            line_length = indent;
            line_empty = true;
        }
        if (!line_empty) {
            out += ' ';
            ++line_length;
        }
        out += word;
        line_length += word.size();
        line_empty = false;
    }
    return out + "\n";
}

struct Status {
    std::string statuses;
    std::string meaning;
};

// The statuses the machine ends a program with, whatever the program.
const Status machine_statuses[] = {
    {"2", "a bad option, an output that cannot be written as asked (over an input, .mp4 to standard output), or "
          "nothing to show the program on (nothing runs)"},
    {"3", "a front end could not do its work (a file or folder it cannot write, no desktop, the desktop lost)"},
    {"4", "the window was closed before the program ended"},
    {"128+N", "stopped by signal N (130 for Ctrl+C)"},
};

std::string status_lines(const drowsmere::ProgramDetails& details) {
    std::vector<Status> statuses;
    // A std::string cannot be made from a null pointer, so a null becomes empty text.
    for (const drowsmere::ExitStatusMeaning& own : details.statuses)
        statuses.push_back({own.statuses ? own.statuses : "", own.meaning ? own.meaning : ""});
    // Must come before the machine's statuses are added, or the list would never be empty.
    if (statuses.empty())
        statuses.push_back({"0-255", "what the program returned, or gave the DOS exit call, modulo 256"});
    for (const Status& machine : machine_statuses) {
        bool joined = false;
        // The whole text is compared: a program's "2" takes on the machine's meaning, while its
        // "1, 2" does not and the machine's "2" gets a line of its own.
        for (Status& own : statuses)
            if (own.statuses == machine.statuses) {
                own.meaning += "; or " + machine.meaning;
                joined = true;
            }
        if (!joined) statuses.push_back(machine);
    }
    std::string out = "Exit status:\n";
    for (const Status& status : statuses) {
        std::string first = "  " + status.statuses;
        // "  2" is 3 long and gets 8 spaces, "  128+N" is 7 and gets 4. From 10 on a single space
        // follows, so a longer entry pushes its first line right while the next ones stay at the
        // column.
        first.append(first.size() + 1 < meaning_column ? meaning_column - first.size() : 1, ' ');
        out += wrap(status.meaning, first, meaning_column, table_width);
    }
    return out;
}

std::string file_lines(const drowsmere::ProgramDetails& details) {
    std::string names;
    for (const char* file : details.files) {
        if (!file || !*file) continue;
        names += (names.empty() ? "" : ", ") + std::string(file);
    }
    if (names.empty()) return {};
    // The second newline leaves a blank line before the statuses; with no files there is neither
    // text nor gap.
    return wrap("Files read from the program's current folder (--dir): " + names + ".", "", 0) + "\n";
}

}  // namespace

ProgramWords program_words(const drowsmere::ProgramDetails& details) {
    const bool described = details.description && *details.description;
    return {
        wrap(described ? details.description
                       : "Runs the program on a virtual VGA PC, reading its files from the current folder.",
             "", 0),
        file_lines(details),
        status_lines(details),
    };
}

std::string usage_text(const std::string& program) {
    return usage_text(program, program_words({}));
}

}  // namespace host
