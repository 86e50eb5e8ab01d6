#pragma once
// Where an installed program finds its files when --dir does not hold them:
// PREFIX/share/FOLDER, found from the executable's own place so that the
// installed tree can be moved as a whole.
#include <filesystem>
#include <optional>

#include "host/app/program.h"
#include "pc/dos_files.h"

namespace host {

// The share folder beside the running executable, when there is one.
std::optional<std::filesystem::path> installed_data_folder(const drowsmere::ProgramInfo& program,
                                                           const drowsmere::ProgramDetails& details);

// One line on standard error for each file the program looked for and found
// nowhere: the folders it was looked in, and --dir to name another.
void report_files_not_found(const drowsmere::ProgramInfo& program, const pc::DosFiles& files);

}  // namespace host
