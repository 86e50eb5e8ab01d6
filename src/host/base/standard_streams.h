#pragma once

namespace host {

// Opens /dev/null on whichever of descriptors 0, 1 and 2 is closed. Until
// they are open, the next file the program opens would take one of their
// numbers, and the credits or a library's message would land inside it.
// Call it first, before anything else opens a file. False when one could not
// be opened: the program must then not run, since any file it opened would
// take that number.
bool open_missing_standard_streams() noexcept;

}  // namespace host
