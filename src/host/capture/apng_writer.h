#pragma once
// An animated PNG written chunk by chunk: each picture becomes one frame of
// only the rectangle that changed since the one before (the rest stays as it
// was), its pixels deflated on a few threads of their own, since every
// frame's stream stands alone. Frames go into the file in order, each with
// its delay, the nearest fraction of two 16-bit numbers to its exact length.
// A picture held longer than a given time is shown again as often (a pixel
// that changes nothing), so that a seek into a long hold finds a frame.
#include <array>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "host/capture/ordered_pool.h"
#include "host/base/output_file.h"
#include "host/base/png_chunks.h"

namespace host {

class ApngWriter {
public:
    // Pictures of `width` x `height` packed RGB bytes; times count in
    // 1/`ticks_per_second` s. Writes the file's start through `file`, which
    // must be one of our own (seekable) and outlive the writer: the count of
    // frames is written last, in the header. `longest_frame` (in ticks; 0:
    // none) is the longest a frame may last. Throws FrontEndError.
    ApngWriter(OutputFile& file, int width, int height, std::int64_t ticks_per_second, int workers,
               std::int64_t longest_frame = 0);

    // A picture that starts at `start` (the first at 0; starts only grow).
    void add(std::span<const std::uint8_t> rgb, std::int64_t start);
    // The last picture lasts until `end`; then the file is complete.
    void finish(std::int64_t end);

private:
    struct Frame {
        std::uint32_t x = 0, y = 0, width = 0, height = 0;
        std::vector<std::uint8_t> deflated;
        std::array<std::uint8_t, 3> first_pixel{};  // the picture's top left, for its repeats
    };

    // The smallest rectangle holding every pixel that differs from the
    // picture before (a pixel of it when none does).
    Frame changed_rectangle(std::span<const std::uint8_t> rgb) const;
    // Writes the oldest frame the workers have done; its length is known.
    void write_next(std::int64_t next_start);
    // One frame's chunks, lasting `length` ticks.
    void write_frame(const Frame& frame, std::int64_t length);

    OutputFile& file_;
    int width_, height_;
    std::int64_t ticks_per_second_;
    std::int64_t longest_frame_;
    Deflater repeat_deflater_;  // the repeats' one pixel, on the writing thread
    std::vector<std::uint8_t> previous_;
    std::deque<std::int64_t> starts_;  // of the frames not yet written
    std::uint32_t frames_written_ = 0;
    std::uint32_t sequence_ = 0;  // of the frame control and data chunks
    std::size_t most_pending_;
    OrderedPool<Deflater, Frame> pool_;
};

}  // namespace host
