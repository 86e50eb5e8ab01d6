#pragma once
// The process entry shared by every program that runs on the virtual PC: it
// takes the options, boots the machine with its front ends, runs the program
// and turns the way it ended into the process's exit status.
#include <string>
#include <vector>

#include "host/app/options.h"
#include "host/base/exit_status.h"

namespace host {

struct Program {
    const char* name;     // the command's name, as in --help and messages
    const char* version;
    // The program's main: what it returns is its exit status, unless it ends
    // through the DOS exit call first.
    int (*entry)();
    const char* title = nullptr;  // the window's title; null: made from the name
};

// Boots a machine as `options` describe it and runs `program` to its end.
int run_program(const Program& program, const Options& options);

// Parses the command line, then runs the program; what `main` returns.
int program_main(const Program& program, int argc, char** argv);

}  // namespace host
