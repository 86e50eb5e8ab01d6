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
#include "run/program_info.h"

namespace drowsmere {

// What `main` returns.
int program_main(const ProgramInfo& program, int argc, char** argv);

}  // namespace drowsmere
