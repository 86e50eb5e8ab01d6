#include "host/base/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <random>
#include <utility>

#include "host/base/front_end_error.h"

namespace host {
namespace {

constexpr const char* working_suffix = ".partial";
constexpr std::size_t random_letters = 6;
constexpr int creation_attempts = 100;

std::string random_tag() {
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    std::string tag;
    for (std::size_t i = 0; i < random_letters; ++i) tag += letters[pick(generator)];
    return tag;
}

std::size_t longest_name(const std::filesystem::path& folder) {
    const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
}

}  // namespace

std::string output_error(const std::filesystem::path& path, int error_number) {
    return "cannot write " + path.string() + ": " + std::strerror(error_number);
}

OutputFile::OutputFile(std::filesystem::path final_path) : final_path_(std::move(final_path)) {
    struct stat existing {};
    if (::lstat(final_path_.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode))
        throw FrontEndError(output_error(final_path_, EISDIR));

    const std::string name = final_path_.filename().string();
    if (name.empty()) throw FrontEndError(output_error(final_path_, EISDIR));
    const std::filesystem::path folder = final_path_.parent_path();
    const std::size_t working_length = name.size() + 1 + random_letters + std::strlen(working_suffix);
    if (working_length > longest_name(folder))
        throw FrontEndError(output_error(final_path_, ENAMETOOLONG));

    for (int attempt = 0; attempt < creation_attempts; ++attempt) {
        std::filesystem::path candidate = final_path_;
        std::string suffix = ".";
        suffix.append(random_tag()).append(working_suffix);
        candidate += suffix;
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            fd_ = fd;
            working_path_ = std::move(candidate);
            return;
        }
        if (errno != EEXIST) throw FrontEndError(output_error(final_path_, errno));
    }
    throw FrontEndError(output_error(final_path_, EEXIST));
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : final_path_(std::move(other.final_path_)),
      working_path_(std::move(other.working_path_)),
      fd_(std::exchange(other.fd_, -1)),
      stream_(std::exchange(other.stream_, nullptr)),
      finished_(std::exchange(other.finished_, true)) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        discard();
        final_path_ = std::move(other.final_path_);
        working_path_ = std::move(other.working_path_);
        fd_ = std::exchange(other.fd_, -1);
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

int OutputFile::release_descriptor() {
    if (stream_) throw FrontEndError("cannot hand over " + final_path_.string() + ": it is written through a stream");
    return std::exchange(fd_, -1);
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
            throw FrontEndError(output_error(final_path_, errno));
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
}

void OutputFile::write(const std::string& text) { write(std::as_bytes(std::span(text.data(), text.size()))); }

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

void OutputFile::commit() {
    if (finished_) return;
    try {
        close_or_throw();
        if (::rename(working_path_.c_str(), final_path_.c_str()) != 0)
            throw FrontEndError(output_error(final_path_, errno));
    } catch (...) {
        discard();
        throw;
    }
    finished_ = true;
}

void OutputFile::discard() noexcept {
    if (finished_) return;
    if (stream_) std::fclose(stream_);
    else if (fd_ >= 0) ::close(fd_);
    stream_ = nullptr;
    fd_ = -1;
    // The working name was created by us, new; nothing else is removed.
    if (!working_path_.empty()) ::unlink(working_path_.c_str());
    finished_ = true;
}

}  // namespace host
