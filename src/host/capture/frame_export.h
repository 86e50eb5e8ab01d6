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
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/base/output_file.h"
#include "monitor/frame_change.h"
#include "pc/display.h"

namespace host {

class FrameExport final : public pc::Display {
public:
    // Creates `folder` if it is missing, retires the earlier run there and
    // starts the index; throws FrontEndError when it cannot.
    explicit FrameExport(std::filesystem::path folder);
    ~FrameExport() override;

    void scan_out(const pc::ScanOut& frame) override;
    void finish(int status) override;
    void abandon() override;

    std::uint64_t frames_written() const { return pictures_.size(); }

private:
    void give_up() noexcept;

    std::filesystem::path folder_;
    std::optional<OutputFile> index_;     // empty once the run is finished or given up
    std::vector<std::string> pictures_;  // this run's, until the index lists them
    FrameChange change_;
};

}  // namespace host
