#include "host/frame_export.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <system_error>

#include "host/front_end_error.h"
#include "host/png_file.h"
#include "pc/video_card.h"

namespace host {
namespace {

constexpr const char* index_header = "file,retrace,time_ms,mode\n";

// An index left by an earlier run in the same folder would describe frames
// this run is about to overwrite: it goes, so that a run that fails leaves no
// index that claims to be complete. A frames.csv that is not one of ours is
// not ours to replace.
void retire_earlier_index(const std::filesystem::path& index) {
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(index, error))) return;
    bool ours = false;
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(index, error))) {
        if (std::FILE* file = std::fopen(index.c_str(), "r")) {
            char first[64] = {};
            ours = std::fgets(first, sizeof first, file) && std::strcmp(first, index_header) == 0;
            std::fclose(file);
        }
    }
    if (!ours || !std::filesystem::remove(index, error))
        throw FrontEndError(index.string() + " is there and is not a frame index this program can replace");
}

}  // namespace

FrameExport::FrameExport(std::filesystem::path folder)
    : folder_(std::move(folder)), index_path_(folder_ / "frames.csv"), partial_index_path_(folder_ / "frames.csv.partial") {
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (!std::filesystem::is_directory(folder_))
        throw FrontEndError("cannot create the frames folder " + folder_.string() +
                            (error ? ": " + error.message() : ": it is not a folder"));
    retire_earlier_index(index_path_);
    // The index is written under a working name and takes its real name only
    // when the run has ended, so a frames.csv always lists a complete run.
    index_ = std::fopen(partial_index_path_.c_str(), "w");
    if (!index_) throw FrontEndError("cannot write in " + folder_.string() + ": " + std::strerror(errno));
    std::fputs(index_header, index_);
}

FrameExport::~FrameExport() { close_index(false); }

void FrameExport::scan_out(const pc::ScanOut& frame) {
    if (!index_ || !change_.changed(frame)) return;
    char name[32];
    std::snprintf(name, sizeof name, "%06" PRIu64 ".png", frame.retrace);
    if (std::string error = write_indexed_png(folder_ / name, frame_image(frame)); !error.empty())
        throw FrontEndError(error);
    std::fprintf(index_, "%s,%" PRIu64 ",%.3f,%02Xh\n", name, frame.retrace, pc::timeline::to_milliseconds(frame.time),
                 frame.mode);
    if (std::ferror(index_)) throw FrontEndError("cannot write " + partial_index_path_.string());
    ++frames_written_;
}

void FrameExport::close_index(bool complete) {
    if (!index_) return;
    const bool written = std::fflush(index_) == 0 && !std::ferror(index_);
    const int write_errno = errno;
    const bool closed = std::fclose(index_) == 0;
    const int close_errno = errno;
    index_ = nullptr;
    std::error_code renamed;
    if (complete && written && closed) {
        std::filesystem::rename(partial_index_path_, index_path_, renamed);
        if (!renamed) return;
    }
    std::error_code ignored;
    std::filesystem::remove(partial_index_path_, ignored);
    if (!complete) return;
    const std::string reason = !written ? std::strerror(write_errno)
                               : !closed ? std::strerror(close_errno)
                                         : renamed.message();
    throw FrontEndError("cannot write " + index_path_.string() + ": " + reason);
}

void FrameExport::finish(int) { close_index(true); }

void FrameExport::abandon() { close_index(false); }

}  // namespace host
