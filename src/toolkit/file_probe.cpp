#include "toolkit/file_probe.h"

#include "pc/platform.h"

namespace drowsmere {

bool file_exists(const char* name) {
    if (!name) return false;
    // The loaders' own open, so that the answer follows every rule they follow.
    const int handle = pc::dos_open(name);
    if (handle < 0) return false;
    pc::dos_close(handle);
    return true;
}

}  // namespace drowsmere
