#pragma once
// The lossless record of a run: every scan-out whose picture differs from the
// one before becomes DIR/NNNNNN.png (the retrace number), listed in
// DIR/frames.csv with its retrace, time and video mode.
//
// The folder holds one run at a time: the earlier run's pictures go before
// the new run starts (see frames_folder.h). The index takes its name only
// when the run has ended, and a run that does not reach its end takes its own
// pictures away again, so the folder never shows a run that looks whole but
// is not. Each picture is listed in the working index on disk before it
// takes its name, so that even a run killed outright leaves nothing that the
// next run cannot tell for its own and retire.
//
// The pictures are made, deflated and written under their working names on a
// few threads of their own while the machine runs on; they are listed and
// named in the order they were shown, on the machine's thread.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/base/output_file.h"
#include "host/base/png_chunks.h"
#include "host/capture/ordered_pool.h"
#include "monitor/frame_change.h"
#include "pc/display.h"

namespace host {

class FrameExport final : public pc::Display {
public:
    // Enough to keep up with the machine: more only wait for the disk.
    static constexpr int standard_workers = 4;

    // Creates `folder` if it is missing, retires the earlier run there and
    // starts the index; throws FrontEndError when it cannot. `workers`
    // threads deflate the pictures; the files are the same for any number.
    explicit FrameExport(std::filesystem::path folder, int workers = standard_workers);
    ~FrameExport() override;

    void scan_out(const pc::ScanOut& frame) override;
    void finish(int status) override;
    void abandon() override;

private:
    // A picture written under its working name, with what its index line says.
    struct EncodedPicture {
        std::string name;
        std::string row;
        std::optional<OutputFile> file;
    };
    struct ScanOutCopy {
        pc::ScanOut frame;
        std::vector<std::uint8_t> memory;
        pc::Palette palette;
    };

    // Writes, lists and names the oldest picture the workers have done.
    void write_next();
    void give_up() noexcept;

    std::filesystem::path folder_;
    std::optional<OutputFile> index_;     // empty once the run is finished or given up
    std::vector<std::string> pictures_;  // this run's, until the index lists them
    FrameChange change_;
    std::size_t most_pending_;  // pictures held at most before the machine waits
    OrderedPool<Deflater, EncodedPicture> pool_;
};

}  // namespace host
