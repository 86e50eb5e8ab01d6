#pragma once
// What --help says of one program: its own description, files and exit
// statuses, set among the options every program shares.
#include <string>

#include "host/app/options.h"
#include "host/app/program.h"

namespace host {

// The program's parts of its --help, wrapped to a terminal's width; where
// it says nothing, the words any program fits.
ProgramWords program_words(const drowsmere::ProgramDetails& details);

}  // namespace host
