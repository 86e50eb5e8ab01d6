#pragma once
// The lossless record of a run: every scan-out whose picture differs from the
// one before becomes DIR/NNNNNN.png (the retrace number), listed in
// DIR/frames.csv with its retrace, time and video mode.
#include <cstdio>
#include <filesystem>
#include <memory>

#include "host/frame_change.h"
#include "pc/display.h"

namespace host {

class FrameExport final : public pc::Display {
public:
    // Creates `folder` if it is missing; throws FrontEndError when it cannot.
    explicit FrameExport(std::filesystem::path folder);
    ~FrameExport() override;

    void scan_out(const pc::ScanOut& frame) override;
    void finish(int status) override;
    void abandon() override;

    std::uint64_t frames_written() const { return frames_written_; }

private:
    void close_index(bool complete);

    std::filesystem::path folder_;
    std::filesystem::path index_path_;
    std::filesystem::path partial_index_path_;
    std::FILE* index_ = nullptr;
    FrameChange change_;
    std::uint64_t frames_written_ = 0;
};

}  // namespace host
