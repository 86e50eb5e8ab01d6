/*
 * Mounts a tmpfs over a folder for the object's lifetime; a refused mount is only recorded, not
 * thrown.
 */
#include "support/scoped_tmpfs.h"

#include <sys/mount.h>

#include <string>

namespace testing_support {

ScopedTmpfs::ScopedTmpfs(const std::filesystem::path& where, const char* size, bool read_only) : where_(where) {
    std::filesystem::create_directories(where);
    const std::string data = std::string("size=") + size;
    mounted_ = ::mount("tmpfs", where.c_str(), "tmpfs", read_only ? MS_RDONLY : 0, data.c_str()) == 0;
}

ScopedTmpfs::~ScopedTmpfs() {
    // Detaching succeeds even while files there are still open.
    if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
}

}  // namespace testing_support
