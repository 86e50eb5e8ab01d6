#pragma once
// The one run of a program on a booted machine, shared by the process entry
// and the web page: the program runs until it returns or makes the DOS exit
// call, and every display attached then finishes with its status.
#include "pc/machine.h"
#include "run/program_info.h"

namespace run {

// Returns the program's exit status: what it returned, modulo 256 as the
// DOS exit call takes it, or what it gave that call. A stop asked for on the
// way (pc::ProgramStopped) and a display's failure leave it as exceptions,
// with no display finished: the caller abandons them.
int run_to_end(pc::Machine& machine, const drowsmere::ProgramInfo& program);

}  // namespace run
