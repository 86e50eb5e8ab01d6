#include "toolkit/file_probe.h"

#include "pc/platform.h"

namespace drowsmere {

bool file_exists(const char* name) {
    if (!name) return false;
    // The loaders' own rules (folders, files served from memory, only regular
    // files), but a probe: a file that is not there is no missing file.
    return pc::dos_file_exists(name);
}

}  // namespace drowsmere
