#pragma once
// The process entry shared by every program that runs on the virtual PC: it
// takes the options, boots the machine with its front ends, runs the program
// and turns the way it ended into the process's exit status.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/app/options.h"
#include "host/app/program.h"
#include "host/base/exit_status.h"
#include "pc/key_log.h"

namespace host {

// The program's main returns its exit status, unless it ends through the
// DOS exit call first.
using Program = drowsmere::ProgramInfo;

// Boots a machine as `options` describe it and runs `program` to its end,
// giving it the keys of `replayed` (--keys-in's) at their retraces, its
// files looked for in --dir and then in `data_folder`, if given.
int run_program(const Program& program, const Options& options, const pc::KeyLog& replayed = {},
                const std::optional<std::filesystem::path>& data_folder = std::nullopt);

// Parses the command line, then runs the program; what `main` returns.
int program_main(const Program& program, const drowsmere::ProgramDetails& details, int argc, char** argv);

}  // namespace host
