#pragma once
// A small file system of its own over a folder, for as long as a test runs:
// a disk that fills up, or one that is read-only. Only where the tests may
// mount (as root, with the right to); mounted() tells.
#include <filesystem>

namespace testing_support {

class ScopedTmpfs {
public:
    ScopedTmpfs(const std::filesystem::path& where, const char* size, bool read_only);
    ~ScopedTmpfs();
    ScopedTmpfs(const ScopedTmpfs&) = delete;
    ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;
    bool mounted() const { return mounted_; }

private:
    std::filesystem::path where_;
    bool mounted_ = false;
};

}  // namespace testing_support
