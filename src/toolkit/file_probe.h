#pragma once
// Telling whether a program's file is there before it loads it.

namespace drowsmere {

// True when `name` opens for reading exactly as load_pcx and
// load_picture_into would open it: in the program's current folder (the one
// given with --dir, if any), a regular file that can be read. A folder, a
// device, a pipe, a file that cannot be read or a null name is false. The
// file is opened and closed again; nothing is read.
bool file_exists(const char* name);

}  // namespace drowsmere
