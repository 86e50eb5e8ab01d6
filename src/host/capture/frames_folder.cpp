#include "host/capture/frames_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "host/base/front_end_error.h"
#include "host/base/output_file.h"
#include "host/base/png_chunks.h"
#include "host/base/read_whole.h"

namespace host {
namespace {

std::string failure(const std::string& what, const std::filesystem::path& path, int error_number) {
    return "cannot " + what + " " + path.string() + ": " + std::strerror(error_number);
}

// Opens a plain file for reading without following a link or waiting on a
// pipe; -1 (with errno) for anything else.
int open_plain_file(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

bool newer(const struct stat& a, const struct stat& b) {
    return a.st_mtim.tv_sec != b.st_mtim.tv_sec ? a.st_mtim.tv_sec > b.st_mtim.tv_sec
                                                : a.st_mtim.tv_nsec > b.st_mtim.tv_nsec;
}

// A picture this program wrote for the index `index_info` describes: a plain
// file (no link, pipe or folder) that starts as a PNG does and was there by
// the time the index was finished.
bool is_listed_picture_ours(const std::filesystem::path& path, const struct stat& index_info) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || newer(info, index_info)) return false;
    const int fd = open_plain_file(path);
    if (fd < 0) return false;
    std::array<std::uint8_t, png_signature.size()> start{};
    const bool png = ::read(fd, start.data(), start.size()) == static_cast<ssize_t>(start.size()) && start == png_signature;
    ::close(fd);
    return png;
}

// Retires the pictures an index of ours lists, by the rules above; the index
// itself is the caller's to remove, last, so that a run stopped in between
// leaves an index that the next run retires the rest by.
void retire_listed_pictures(const std::filesystem::path& folder, const std::string& text, const struct stat& index_info) {
    std::size_t line = text.find('\n');
    while (line != std::string::npos && ++line < text.size()) {
        std::size_t end = text.find('\n', line);
        const std::string_view row(text.data() + line, (end == std::string::npos ? text.size() : end) - line);
        line = end;
        const std::string_view name = row.substr(0, row.find(','));
        if (!is_frame_picture_name(name)) continue;
        const std::filesystem::path picture = folder / std::string(name);
        if (!is_listed_picture_ours(picture, index_info)) continue;
        if (::unlink(picture.c_str()) != 0 && errno != ENOENT)
            throw FrontEndError(failure("remove the earlier run's picture", picture, errno));
    }
}

void retire_earlier_export(const std::filesystem::path& folder) {
    const std::filesystem::path index = folder / "frames.csv";
    struct stat index_info {};
    if (::lstat(index.c_str(), &index_info) != 0) {
        if (errno == ENOENT) return;
        throw FrontEndError(failure("read", index, errno));
    }
    const std::string refusal = index.string() + " is there and is not a frame index this program can replace";
    if (!S_ISREG(index_info.st_mode)) throw FrontEndError(refusal);
    const int fd = open_plain_file(index);
    if (fd < 0) throw FrontEndError(failure("read", index, errno));
    const std::string text = read_whole(fd);
    ::close(fd);
    if (text.rfind(frame_index_header, 0) != 0) throw FrontEndError(refusal);
    retire_listed_pictures(folder, text, index_info);
    if (::unlink(index.c_str()) != 0 && errno != ENOENT)
        throw FrontEndError(failure("remove the earlier run's index", index, errno));
}

// What a run that was killed left: its working index (which lists every
// picture it put in place, each before the picture took its name) and the
// working file of the picture it was writing. Only files by our working
// names that no one holds; one still held is a run writing here now, which
// the new run would mix with.
void retire_killed_runs(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> indexes, pictures;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string final_name = final_name_of_working(it->path().filename().string());
        if (final_name == "frames.csv") indexes.push_back(it->path());
        else if (is_frame_picture_name(final_name)) pictures.push_back(it->path());
    }
    if (error) throw FrontEndError(failure("read the frames folder", folder, error.value()));
    for (const std::filesystem::path& path : indexes) {
        StaleWorkingFile index(path);
        if (index.state() == StaleWorkingFile::State::in_use)
            throw FrontEndError("cannot write the frames in " + folder.string() + ": another run is writing there (" +
                                path.filename().string() + ")");
        if (index.state() != StaleWorkingFile::State::taken) continue;
        const std::string text = index.read_all();
        // Cut short anywhere, even inside its first line.
        const bool ours = text.size() < frame_index_header.size() ? frame_index_header.starts_with(text)
                                                                  : text.starts_with(frame_index_header);
        if (!ours) continue;
        retire_listed_pictures(folder, text, index.status());
        index.remove();
    }
    for (const std::filesystem::path& path : pictures) {
        StaleWorkingFile picture(path);
        picture.remove();
    }
}

}  // namespace

bool is_frame_picture_name(std::string_view name) {
    constexpr std::string_view extension = ".png";
    if (name.size() < 6 + extension.size() || name.substr(name.size() - extension.size()) != extension) return false;
    const std::string_view digits = name.substr(0, name.size() - extension.size());
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void prepare_frames_folder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) throw FrontEndError("cannot create the frames folder " + folder.string() + ": " + error.message());
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        throw FrontEndError(failure("use the frames folder", folder, errno));
    if (!S_ISDIR(info.st_mode)) throw FrontEndError(failure("use the frames folder", folder, ENOTDIR));
    retire_earlier_export(folder);
    retire_killed_runs(folder);
}

}  // namespace host
