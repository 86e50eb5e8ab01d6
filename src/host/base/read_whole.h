#pragma once
#include <string>

namespace host {

// Everything an open file holds, from its first byte to its end, whatever its
// descriptor's offset; what could not be read ends it early.
std::string read_whole(int fd);

}  // namespace host
