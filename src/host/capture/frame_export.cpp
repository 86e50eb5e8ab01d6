#include "host/capture/frame_export.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <stdexcept>

#include "host/base/front_end_error.h"
#include "host/base/png_file.h"
#include "host/capture/frames_folder.h"
#include "monitor/frame_image.h"

namespace host {

FrameExport::FrameExport(std::filesystem::path folder, int workers)
    : folder_(std::move(folder)), most_pending_(2 * static_cast<std::size_t>(workers > 0 ? workers : 1)), pool_(workers) {
    prepare_frames_folder(folder_);
    index_.emplace(folder_ / "frames.csv", EarlierWorkingFiles::leave);
    index_->stream();  // one buffered line per picture
    index_->write(std::string(frame_index_header));
    index_->flush();
}

FrameExport::~FrameExport() { give_up(); }

void FrameExport::scan_out(const pc::ScanOut& frame) {
    if (!index_ || !change_.changed(frame)) return;
    EncodedPicture picture;
    char name[32];
    std::snprintf(name, sizeof name, "%06" PRIu64 ".png", frame.retrace);
    picture.name = name;
    char row[96];
    std::snprintf(row, sizeof row, "%s,%" PRIu64 ",%.3f,%02Xh\n", name, frame.retrace,
                  pc::timeline::to_milliseconds(frame.time), frame.mode);
    picture.row = row;
    // What the worker needs of the scan-out, which lives only for this call.
    ScanOutCopy copy{frame, {frame.memory.begin(), frame.memory.end()}, frame.palette ? *frame.palette : pc::Palette{}};
    pool_.submit([this, picture = std::move(picture), copy = std::move(copy)](Deflater& deflater) mutable {
        copy.frame.memory = copy.memory;
        copy.frame.palette = &copy.palette;
        const std::vector<std::uint8_t> png = indexed_png(frame_image(copy.frame), deflater);
        picture.file.emplace(folder_ / picture.name, EarlierWorkingFiles::leave);
        picture.file->write(std::as_bytes(std::span(png)));
        return std::move(picture);
    });
    while (pool_.pending() > most_pending_) write_next();
}

void FrameExport::write_next() {
    EncodedPicture picture;
    try {
        picture = pool_.take();
    } catch (const FrontEndError&) {
        throw;
    } catch (const std::runtime_error& error) {
        throw FrontEndError(std::string("cannot make the pictures of ") + folder_.string() + ": " + error.what());
    }
    // Listed on disk before it takes its name: a run killed from here on
    // leaves an index by which the next run can retire the picture.
    index_->write(picture.row);
    index_->flush();
    picture.file->commit();
    // A device at the name was written through: it is not ours to remove.
    if (!picture.file->written_through()) pictures_.push_back(picture.name);
}

void FrameExport::finish(int) {
    if (!index_) return;
    try {
        while (pool_.pending() > 0) write_next();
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
