#pragma once
// Device nodes of the test's own, in its own folder: the same device as
// /dev/null (1, 3), so that whatever is written through it goes nowhere, or
// one that no driver serves. The machine's own /dev entries are never an
// output of a test.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace output_testing {

// Makes a character device node at `path`; empty, or why it cannot be made
// on this machine.
inline std::string make_device(const std::filesystem::path& path, unsigned major, unsigned minor) {
    if (::geteuid() != 0) return "making a device node needs root";
    if (::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(major, minor)) != 0)
        return std::string("cannot make a device node here: ") + std::strerror(errno);
    return {};
}

// Whether `path` itself (not a link to it) is still that device node.
inline bool is_device(const std::filesystem::path& path, unsigned major, unsigned minor) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode) && info.st_rdev == ::makedev(major, minor);
}

inline std::string make_null_device(const std::filesystem::path& path) { return make_device(path, 1, 3); }
inline bool is_null_device(const std::filesystem::path& path) { return is_device(path, 1, 3); }

// A node of no driver (major 0 is never one): it cannot be opened, as a
// device that has gone away.
inline std::string make_dead_device(const std::filesystem::path& path) { return make_device(path, 0, 0); }
inline bool is_dead_device(const std::filesystem::path& path) { return is_device(path, 0, 0); }

}  // namespace output_testing
