/*
 * Gives a program numbered handles over two kinds of file: ones mounted in memory, which win over
 * a folder's file of the same name, and regular disk files. Both are read through a buffer kept
 * per handle: open fills it with the whole content of a memory file, while refill tops it up from
 * the descriptor of a disk file. A seek throws the buffer away, and close or the destructor
 * releases the descriptor.
 */
#include "pc/dos_files.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pc {
namespace {
constexpr std::size_t buffer_bytes = 4096;
}

DosFiles::~DosFiles() {
    for (auto& [handle, file] : files_)
        if (file.fd >= 0) ::close(file.fd);
}

// Mounting a name again keeps its map node, so an open handle's pointer stays valid: it reads on
// from its copied buffer and meets the new bytes at its next seek.
void DosFiles::mount_in_memory(std::string name, std::vector<std::uint8_t> bytes) {
    memory_files_.insert_or_assign(std::move(name), std::move(bytes));
}

int DosFiles::open(std::string_view name) {
    if (const auto mounted = memory_files_.find(name); mounted != memory_files_.end()) {
        // The whole content is one buffer that is never refilled.
        const int handle = next_handle_++;
        files_.emplace(handle, File{-1, &mounted->second, mounted->second, 0, true});
        return handle;
    }
    for (const std::filesystem::path& folder : folders())
        if (const int handle = open_in(folder, name); handle >= 0) return handle;
    if (std::find(not_found_.begin(), not_found_.end(), name) == not_found_.end()) not_found_.emplace_back(name);
    return -1;
}

bool DosFiles::exists(std::string_view name) {
    if (memory_files_.find(name) != memory_files_.end()) return true;
    for (const std::filesystem::path& folder : folders()) {
        // The probe really opens the file, so each hit uses up a handle number.
        if (const int handle = open_in(folder, name); handle >= 0) {
            close(handle);
            return true;
        }
    }
    return false;
}

std::vector<std::filesystem::path> DosFiles::folders() const {
    std::vector<std::filesystem::path> all{directory_};
    all.insert(all.end(), fallbacks_.begin(), fallbacks_.end());
    return all;
}

int DosFiles::open_in(const std::filesystem::path& folder, std::string_view name) {
    const std::filesystem::path path = folder / std::filesystem::path(name);
    // Non-blocking, so that a named pipe with no writer cannot stall the open;
    // anything that is not a regular file is then turned away.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat info {};
    // Asked of the descriptor, not the path, so the check holds for the very file that will be
    // read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    const int handle = next_handle_++;
    files_.emplace(handle, File{fd, nullptr, {}, 0, false});
    return handle;
}

void DosFiles::close(int handle) {
    const auto it = files_.find(handle);
    if (it == files_.end()) return;
    if (it->second.fd >= 0) ::close(it->second.fd);
    files_.erase(it);
    // Otherwise read_byte would follow last_read_ into the erased entry.
    if (handle == last_read_handle_) last_read_handle_ = -1;
}

bool DosFiles::refill(File& file) {
    if (file.at_end) return false;
    file.buffer.resize(buffer_bytes);
    ssize_t got;
    do {
        got = ::read(file.fd, file.buffer.data(), file.buffer.size());
    } while (got < 0 && errno == EINTR);
    // An error ends the file just as its true end does; at_end then stops further reads until a
    // seek clears it.
    if (got <= 0) {
        file.buffer.clear();
        file.at_end = true;
        return false;
    }
    file.buffer.resize(static_cast<std::size_t>(got));
    file.next = 0;
    return true;
}

int DosFiles::read_byte_looked_up(int handle) {
    const auto it = files_.find(handle);
    if (it == files_.end()) return -1;
    File& file = it->second;
    last_read_handle_ = handle;
    last_read_ = &file;
    if (file.next >= file.buffer.size() && !refill(file)) return -1;
    return file.buffer[file.next++];
}

std::size_t DosFiles::read(int handle, std::span<std::uint8_t> into) {
    const auto it = files_.find(handle);
    if (it == files_.end()) return 0;
    File& file = it->second;
    std::size_t done = 0;
    while (done < into.size()) {
        if (file.next >= file.buffer.size() && !refill(file)) break;
        // With 4 bytes buffered and 10 wanted, 4 are copied, then a refill supplies the other 6.
        const std::size_t part = std::min(into.size() - done, file.buffer.size() - file.next);
        std::copy_n(file.buffer.begin() + static_cast<std::ptrdiff_t>(file.next), part, into.begin() + static_cast<std::ptrdiff_t>(done));
        file.next += part;
        done += part;
    }
    return done;
}

bool DosFiles::seek_from_end(int handle, std::int64_t offset) {
    const auto it = files_.find(handle);
    if (it == files_.end()) return false;
    File& file = it->second;
    // The descriptor may be up to a buffer ahead of the program, so the bytes held belong to the
    // old position.
    file.buffer.clear();
    file.next = 0;
    if (file.memory) {
        const auto size = static_cast<std::int64_t>(file.memory->size());
        const std::int64_t target = size + offset;
        if (target < 0) return false;  // left at the end, as on disk
        // For 1,000 bytes and offset -128 the target is 872 and the last 128 bytes are copied;
        // from the end onwards the buffer stays empty and reads give nothing.
        if (target < size) file.buffer.assign(file.memory->begin() + target, file.memory->end());
        return true;
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) {
        file.at_end = true;
        return false;
    }
    const std::int64_t target = static_cast<std::int64_t>(info.st_size) + offset;
    if (target < 0) {
        ::lseek(file.fd, 0, SEEK_END);
        file.at_end = true;
        return false;
    }
    // A successful seek makes a file that had reached its end readable again.
    file.at_end = ::lseek(file.fd, target, SEEK_SET) < 0;
    return !file.at_end;
}

}  // namespace pc
