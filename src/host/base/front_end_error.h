#pragma once
#include <stdexcept>

namespace host {

// A front end could not do its work (a folder it cannot write, a full disk).
// Thrown out of a scan-out, it ends the program; the process reports it.
struct FrontEndError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace host
