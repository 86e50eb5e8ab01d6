#include "host/base/output_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <random>
#include <system_error>
#include <utility>

#include "host/base/front_end_error.h"
#include "host/base/read_whole.h"

namespace host {
namespace {

constexpr std::string_view working_suffix = ".partial";
constexpr std::size_t random_letters = 6;
constexpr int creation_attempts = 100;
constexpr std::string_view tag_letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

std::string random_tag() {
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, tag_letters.size() - 1);
    std::string tag;
    for (std::size_t i = 0; i < random_letters; ++i) tag += tag_letters[pick(generator)];
    return tag;
}

std::size_t longest_name(const std::filesystem::path& folder) {
    const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool is_device(const struct stat& info) { return S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode); }

// Our standard output or error when `info` is the very file it is; else -1.
int standard_stream_for(const struct stat& info) {
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat stream {};
        if (::fstat(fd, &stream) == 0 && same_file(stream, info)) return fd;
    }
    return -1;
}

// A link into /proc (as /dev/stdin is) names a descriptor of some process,
// not a file: replacing it would take that name from everyone.
bool links_into_proc(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return false;
    std::array<char, PATH_MAX> target{};
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size() - 1);
    return length > 0 && std::string_view(target.data(), static_cast<std::size_t>(length)).starts_with("/proc/");
}

void close_quietly(int& fd) noexcept {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

OutputTarget output_target(const std::filesystem::path& path) {
    if (path == "-") return OutputTarget::standard_output;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return OutputTarget::file;
    if (standard_stream_for(info) >= 0) return OutputTarget::standard_output;
    return is_device(info) ? OutputTarget::device : OutputTarget::file;
}

int standard_stream_named(const std::filesystem::path& path) {
    if (path == "-") return STDOUT_FILENO;
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? standard_stream_for(info) : -1;
}

std::string output_name(const std::filesystem::path& path) { return path == "-" ? "standard output" : path.string(); }

std::string output_error(const std::filesystem::path& path, int error_number) {
    return "cannot write " + output_name(path) + ": " + std::strerror(error_number);
}

std::string refuse_output_over_input(const std::filesystem::path& output,
                                     const std::vector<std::filesystem::path>& inputs) {
    struct stat written {};
    const bool there = output == "-" ? ::fstat(STDOUT_FILENO, &written) == 0 : ::stat(output.c_str(), &written) == 0;
    if (!there) return {};
    for (const std::filesystem::path& input : inputs) {
        struct stat read {};
        if (::stat(input.c_str(), &read) == 0 && same_file(read, written))
            return "cannot write " + output_name(output) + ": it is the input " + input.string() +
                   " (name another output)";
    }
    return {};
}

// --- the output --------------------------------------------------------------

OutputFile::OutputFile(std::filesystem::path final_path, EarlierWorkingFiles earlier)
    : final_path_(std::move(final_path)) {
    int stream = final_path_ == "-" ? STDOUT_FILENO : -1;
    struct stat existing {};
    const bool there = stream < 0 && ::stat(final_path_.c_str(), &existing) == 0;
    if (there) stream = standard_stream_for(existing);
    if (stream >= 0) {
        // A descriptor of our own on the same open file: closing it at the
        // end leaves the process's standard stream as it was.
        fd_ = ::fcntl(stream, F_DUPFD_CLOEXEC, 3);
        if (fd_ < 0) throw FrontEndError(output_error(final_path_, errno));
        target_ = OutputTarget::standard_output;
        return;
    }
    if (there && is_device(existing)) {
        // Opened as it is: no O_CREAT or O_TRUNC that could make a file of
        // it, and no wait on a pipe that took its place meanwhile.
        const int fd = ::open(final_path_.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) throw FrontEndError(output_error(final_path_, errno));
        struct stat opened {};
        if (::fstat(fd, &opened) == 0 && is_device(opened)) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            fd_ = fd;
            target_ = OutputTarget::device;
            return;
        }
        // No longer a device: what stands there now is replaced as any file is.
        ::close(fd);
    }
    if (earlier == EarlierWorkingFiles::retire) retire_earlier_working_files(final_path_);
    open_working_file();
}

void OutputFile::open_working_file() {
    struct stat existing {};
    if (::lstat(final_path_.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode))
        throw FrontEndError(output_error(final_path_, EISDIR));
    if (links_into_proc(final_path_))
        throw FrontEndError("cannot write " + final_path_.string() +
                            ": it names an open descriptor, not a file or a device");

    const std::string name = final_path_.filename().string();
    if (name.empty()) throw FrontEndError(output_error(final_path_, EISDIR));
    const std::filesystem::path folder = final_path_.parent_path();
    const std::size_t working_length = name.size() + 1 + random_letters + working_suffix.size();
    if (working_length > longest_name(folder)) throw FrontEndError(output_error(final_path_, ENAMETOOLONG));

    for (int attempt = 0; attempt < creation_attempts; ++attempt) {
        std::filesystem::path candidate = final_path_;
        // Appended piece by piece: gcc 12 takes `"." + std::string` for an overlapping copy (-Wrestrict).
        candidate += ".";
        candidate += random_tag();
        candidate += working_suffix;
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            throw FrontEndError(output_error(final_path_, errno));
        }
        // Until the lock is ours, another run may take the new file for a
        // killed run's and remove it: once it is ours, the name must still
        // be this file, or it starts again under a new one. A file system
        // without locks leaves it unlocked, and such a run can lock it no
        // better, so leaves it alone.
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        struct stat mine {}, named {};
        if (::fstat(fd, &mine) != 0 || ::lstat(candidate.c_str(), &named) != 0 || !same_file(mine, named)) {
            close_quietly(fd);
            continue;
        }
        lock_fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
        if (lock_fd_ < 0) {
            const int error = errno;
            ::unlink(candidate.c_str());
            close_quietly(fd);
            throw FrontEndError(output_error(final_path_, error));
        }
        fd_ = fd;
        working_path_ = std::move(candidate);
        return;
    }
    throw FrontEndError(output_error(final_path_, EEXIST));
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : final_path_(std::move(other.final_path_)),
      working_path_(std::move(other.working_path_)),
      target_(other.target_),
      fd_(std::exchange(other.fd_, -1)),
      lock_fd_(std::exchange(other.lock_fd_, -1)),
      stream_(std::exchange(other.stream_, nullptr)),
      finished_(std::exchange(other.finished_, true)) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        discard();
        final_path_ = std::move(other.final_path_);
        working_path_ = std::move(other.working_path_);
        target_ = other.target_;
        fd_ = std::exchange(other.fd_, -1);
        lock_fd_ = std::exchange(other.lock_fd_, -1);
        stream_ = std::exchange(other.stream_, nullptr);
        finished_ = std::exchange(other.finished_, true);
    }
    return *this;
}

OutputFile::~OutputFile() { discard(); }

std::FILE* OutputFile::stream() {
    if (!stream_ && fd_ >= 0) {
        stream_ = ::fdopen(fd_, "wb");
        if (!stream_) throw FrontEndError(output_error(final_path_, errno));
    }
    return stream_;
}

void OutputFile::write(std::span<const std::byte> bytes) {
    if (stream_) {
        if (std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size())
            throw FrontEndError(output_error(final_path_, errno ? errno : EIO));
        return;
    }
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            // A stream written through may have been left non-blocking by
            // whoever shares it: wait until it takes more.
            if (errno == EAGAIN) {
                pollfd ready{fd_, POLLOUT, 0};
                if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
            }
            throw FrontEndError(output_error(final_path_, errno));
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
}

void OutputFile::write(const std::string& text) { write(std::as_bytes(std::span(text.data(), text.size()))); }

void OutputFile::flush() {
    if (stream_ && std::fflush(stream_) != 0) throw FrontEndError(output_error(final_path_, errno ? errno : EIO));
}

void OutputFile::close_or_throw() {
    int failure = 0;
    if (stream_) {
        if (std::fflush(stream_) != 0) failure = errno;
        if (std::fclose(stream_) != 0 && failure == 0) failure = errno;
        stream_ = nullptr;
        fd_ = -1;
    } else if (fd_ >= 0) {
        if (::close(fd_) != 0 && errno != EINTR) failure = errno;
        fd_ = -1;
    }
    if (failure != 0) throw FrontEndError(output_error(final_path_, failure));
}

void OutputFile::release_lock() noexcept { close_quietly(lock_fd_); }

void OutputFile::commit() {
    if (finished_) return;
    try {
        close_or_throw();
        if (target_ == OutputTarget::file && ::rename(working_path_.c_str(), final_path_.c_str()) != 0)
            throw FrontEndError(output_error(final_path_, errno));
    } catch (...) {
        discard();
        throw;
    }
    release_lock();
    finished_ = true;
}

void OutputFile::discard() noexcept {
    if (finished_) return;
    if (stream_) std::fclose(stream_);
    else close_quietly(fd_);
    stream_ = nullptr;
    fd_ = -1;
    // The working name was created by us, new, and is still locked; nothing
    // else is removed, least of all a device or stream written through.
    if (target_ == OutputTarget::file && !working_path_.empty()) ::unlink(working_path_.c_str());
    release_lock();
    finished_ = true;
}

// --- working files left by a run that did not end ---------------------------

std::string final_name_of_working(std::string_view name) {
    if (!name.ends_with(working_suffix)) return {};
    name.remove_suffix(working_suffix.size());
    if (name.size() < random_letters + 2) return {};
    const std::string_view tag = name.substr(name.size() - random_letters);
    if (!std::all_of(tag.begin(), tag.end(), [](char c) { return tag_letters.find(c) != std::string_view::npos; }))
        return {};
    name.remove_suffix(random_letters);
    if (name.back() != '.') return {};
    name.remove_suffix(1);
    return std::string(name);
}

bool is_working_name(std::string_view name, std::string_view final_name) {
    return !final_name.empty() && final_name_of_working(name) == final_name;
}

StaleWorkingFile::StaleWorkingFile(std::filesystem::path path) : path_(std::move(path)) {
    struct stat named {};
    if (::lstat(path_.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return;
    fd_ = ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return;
    if (::fstat(fd_, &status_) != 0 || !same_file(status_, named)) {
        close_quietly(fd_);
        return;
    }
    // Held: a run's. A file system without locks cannot say whose it is,
    // so it is left alone, though no run is known to be writing it.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) state_ = State::in_use;
        close_quietly(fd_);
        return;
    }
    if (::lstat(path_.c_str(), &named) != 0 || !same_file(status_, named)) {
        close_quietly(fd_);
        return;
    }
    state_ = State::taken;
}

StaleWorkingFile::~StaleWorkingFile() { close_quietly(fd_); }

std::string StaleWorkingFile::read_all() const { return read_whole(fd_); }

void StaleWorkingFile::remove() {
    if (state_ != State::taken) return;
    struct stat named {};
    if (::lstat(path_.c_str(), &named) != 0 || !same_file(status_, named)) return;
    if (::unlink(path_.c_str()) != 0 && errno != ENOENT)
        throw FrontEndError("cannot remove the earlier run's working file " + path_.string() + ": " +
                            std::strerror(errno));
}

void retire_earlier_working_files(const std::filesystem::path& final_path) noexcept {
    try {
        const std::string name = final_path.filename().string();
        const std::filesystem::path folder = final_path.parent_path().empty() ? "." : final_path.parent_path();
        std::error_code error;
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            if (!is_working_name(it->path().filename().string(), name)) continue;
            StaleWorkingFile stale(it->path());
            if (stale.state() == StaleWorkingFile::State::taken) stale.remove();
        }
    } catch (...) {
        // What could not be looked at or removed stays; the new file is made all the same.
    }
}

}  // namespace host
