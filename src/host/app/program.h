#pragma once
// The process entry of a program that runs on the virtual PC.
//
// A program is one function that does what a DOS program's main does: sets
// the video mode, draws, waits for the retrace, polls the keyboard, and
// returns its exit status (or ends early through the DOS exit call). The
// entry takes the command line every such program has (the window, the
// terminal, --record, --frames, --key-at, --memory, --dir, --help,
// --version, ...), boots the machine with the front ends it names (the
// real clock for a window or a terminal, the virtual clock otherwise), runs
// the function and returns the process's exit status:
//
//   the function's result, or the DOS exit call's status, modulo 256;
//   2 for a bad option; 3 when a front end cannot do its work; 4 when the
//   window was closed first; 128 + N when signal N stopped the program.
//
// drowsmere_add_program() in CMake writes the process's main for you.
#include <span>

#include "run/program_info.h"

namespace drowsmere {

// One line of --help's exit statuses: "0, 1" and what they mean. A status
// the machine itself also ends with (2, say) has both meanings joined.
struct ExitStatusMeaning {
    const char* statuses;
    const char* meaning;
};

// What --help says of the program itself, and where the installed program
// finds its files. Left empty, --help says only what every program shares.
struct ProgramDetails {
    const char* description = nullptr;        // a sentence or two: what it does
    std::span<const char* const> files;       // "NAME (what it is)", read through --dir
    std::span<const ExitStatusMeaning> statuses;
    // The folder under PREFIX/share that the installed program's files are
    // looked for in after --dir; null or empty: the program's name.
    const char* data_folder = nullptr;
};

// What `main` returns.
int program_main(const ProgramInfo& program, int argc, char** argv);
int program_main(const ProgramInfo& program, const ProgramDetails& details, int argc, char** argv);

}  // namespace drowsmere
