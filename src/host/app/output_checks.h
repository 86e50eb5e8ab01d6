#pragma once
// The outputs a command line asks for, held against what stands at their
// names before anything runs: what cannot be written as asked is refused then,
// with status 2, rather than found out half-way.
#include <filesystem>
#include <string>

#include "host/app/options.h"

namespace host {

// Empty when every output can be written as asked; otherwise the one line
// that says why not.
std::string check_outputs(const Options& options);

// Whether an output goes to standard output, which the program's own text
// must then leave to it.
bool writes_to_standard_output(const Options& options);

}  // namespace host
