#include "host/frame_export.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <stdexcept>

#include "host/front_end_error.h"
#include "host/frame_image.h"
#include "host/frames_folder.h"
#include "host/png_file.h"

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
    pool_.submit([picture = std::move(picture), image = frame_image(frame)](Deflater& deflater) mutable {
        picture.png = indexed_png(image, deflater);
        return std::move(picture);
    });
    while (pool_.pending() > most_pending_) write_next();
}

void FrameExport::write_next() {
    EncodedPicture encoded;
    try {
        encoded = pool_.take();
    } catch (const std::runtime_error& error) {
        throw FrontEndError(std::string("cannot make the pictures of ") + folder_.string() + ": " + error.what());
    }
    const std::filesystem::path path = folder_ / encoded.name;
    OutputFile picture(path, EarlierWorkingFiles::leave);
    picture.write(std::as_bytes(std::span(encoded.png)));
    // Listed on disk before it takes its name: a run killed from here on
    // leaves an index by which the next run can retire the picture.
    index_->write(encoded.row);
    index_->flush();
    picture.commit();
    // A device at the name was written through: it is not ours to remove.
    if (!picture.written_through()) pictures_.push_back(encoded.name);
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
