#include "host/capture/frame_export.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>

#include "host/base/front_end_error.h"
#include "host/base/png_file.h"
#include "host/capture/frames_folder.h"
#include "monitor/frame_image.h"

namespace host {

FrameExport::FrameExport(std::filesystem::path folder) : folder_(std::move(folder)) {
    prepare_frames_folder(folder_);
    index_.emplace(folder_ / "frames.csv", EarlierWorkingFiles::leave);
    index_->stream();  // one buffered line per picture
    index_->write(std::string(frame_index_header));
    index_->flush();
}

FrameExport::~FrameExport() { give_up(); }

void FrameExport::scan_out(const pc::ScanOut& frame) {
    if (!index_ || !change_.changed(frame)) return;
    char name[32];
    std::snprintf(name, sizeof name, "%06" PRIu64 ".png", frame.retrace);
    const std::filesystem::path path = folder_ / name;
    OutputFile picture(path, EarlierWorkingFiles::leave);
    if (!encode_indexed_png(picture.stream(), frame_image(frame))) throw FrontEndError(output_error(path, errno));
    // Listed on disk before it takes its name: a run killed from here on
    // leaves an index by which the next run can retire the picture.
    char row[96];
    std::snprintf(row, sizeof row, "%s,%" PRIu64 ",%.3f,%02Xh\n", name, frame.retrace,
                  pc::timeline::to_milliseconds(frame.time), frame.mode);
    index_->write(std::string(row));
    index_->flush();
    picture.commit();
    // A device at the name was written through: it is not ours to remove.
    if (!picture.written_through()) pictures_.emplace_back(name);
}

void FrameExport::finish(int) {
    if (!index_) return;
    try {
        index_->commit();
    } catch (...) {
        give_up();
        throw;
    }
    index_.reset();
    pictures_.clear();  // the index's now
}

void FrameExport::abandon() { give_up(); }

void FrameExport::give_up() noexcept {
    if (!index_) return;
    index_.reset();  // its working file goes with it
    for (const std::string& name : pictures_) {
        const std::filesystem::path path = folder_ / name;
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(path.c_str());
    }
    pictures_.clear();
}

}  // namespace host
