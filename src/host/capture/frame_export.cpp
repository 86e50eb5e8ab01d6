#include "host/capture/frame_export.h"

#include <unistd.h>

#include <cinttypes>
#include <cstdio>

#include "host/base/front_end_error.h"
#include "monitor/frame_image.h"
#include "host/capture/frames_folder.h"
#include "host/base/png_file.h"

namespace host {

FrameExport::FrameExport(std::filesystem::path folder) : folder_(std::move(folder)) {
    prepare_frames_folder(folder_);
    index_.emplace(folder_ / "frames.csv");
    index_->stream();  // one buffered line per picture
    index_->write(std::string(frame_index_header));
}

FrameExport::~FrameExport() { give_up(); }

void FrameExport::scan_out(const pc::ScanOut& frame) {
    if (!index_ || !change_.changed(frame)) return;
    char name[32];
    std::snprintf(name, sizeof name, "%06" PRIu64 ".png", frame.retrace);
    if (std::string error = write_indexed_png(folder_ / name, frame_image(frame)); !error.empty())
        throw FrontEndError(error);
    pictures_.emplace_back(name);
    char row[96];
    std::snprintf(row, sizeof row, "%s,%" PRIu64 ",%.3f,%02Xh\n", name, frame.retrace,
                  pc::timeline::to_milliseconds(frame.time), frame.mode);
    index_->write(std::string(row));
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
    for (const std::string& name : pictures_) ::unlink((folder_ / name).c_str());
    pictures_.clear();
}

}  // namespace host
