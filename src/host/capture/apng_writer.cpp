#include "host/capture/apng_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

extern "C" {
#include <libavutil/rational.h>
}

#include "host/base/front_end_error.h"

namespace host {
namespace {

// Measured on the whole show (435 pictures, changed rectangles): level 6
// makes 9.78 MB, 7 9.51 MB, 8 8.60 MB and 9 8.47 MB for half as much time
// again as 8. Unfiltered: doubled pixels are runs that deflate finds on its
// own, and row filters only make them longer to code.
constexpr int apng_level = 8;

// Where the animation chunk sits: after the signature (8) and the header
// chunk (12 + 13).
constexpr off_t animation_offset = 8 + 25;

std::vector<std::uint8_t> be32(std::uint32_t value) {
    std::vector<std::uint8_t> bytes;
    append_big_endian_32(bytes, value);
    return bytes;
}

// The animation chunk: the count of frames and 0 plays, looping.
std::vector<std::uint8_t> animation_chunk(std::uint32_t frames) {
    std::vector<std::uint8_t> animation = be32(frames);
    append_big_endian_32(animation, 0);
    std::vector<std::uint8_t> chunk;
    append_png_chunk(chunk, "acTL", animation);
    return chunk;
}

}  // namespace

ApngWriter::ApngWriter(OutputFile& file, int width, int height, std::int64_t ticks_per_second, int workers,
                       std::int64_t longest_frame)
    : file_(file),
      width_(width),
      height_(height),
      ticks_per_second_(ticks_per_second),
      longest_frame_(longest_frame),
      most_pending_(2 * static_cast<std::size_t>(std::max(workers, 1))),
      pool_(workers) {
    std::vector<std::uint8_t> start;
    append_png_start(start, static_cast<std::size_t>(width), static_cast<std::size_t>(height), 2);  // RGB
    // Written again at the end, with the count.
    const std::vector<std::uint8_t> animation = animation_chunk(0);
    start.insert(start.end(), animation.begin(), animation.end());
    file_.write(std::as_bytes(std::span(start)));
}

ApngWriter::Frame ApngWriter::changed_rectangle(std::span<const std::uint8_t> rgb) const {
    const auto row_bytes = static_cast<std::size_t>(width_) * 3;
    Frame frame;
    if (previous_.empty()) {
        frame.width = static_cast<std::uint32_t>(width_);
        frame.height = static_cast<std::uint32_t>(height_);
        return frame;
    }
    int top = height_, bottom = -1;
    std::size_t left = row_bytes, right = 0;  // in bytes, right one past
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* now = rgb.data() + static_cast<std::size_t>(y) * row_bytes;
        const std::uint8_t* before = previous_.data() + static_cast<std::size_t>(y) * row_bytes;
        if (std::equal(now, now + row_bytes, before)) continue;
        if (top == height_) top = y;
        bottom = y;
        std::size_t first = 0;
        while (now[first] == before[first]) ++first;
        std::size_t last = row_bytes;
        while (now[last - 1] == before[last - 1]) --last;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (bottom < 0) {
        frame.width = frame.height = 1;
        return frame;
    }
    frame.x = static_cast<std::uint32_t>(left / 3);
    frame.y = static_cast<std::uint32_t>(top);
    frame.width = static_cast<std::uint32_t>((right + 2) / 3) - frame.x;
    frame.height = static_cast<std::uint32_t>(bottom - top + 1);
    return frame;
}

void ApngWriter::add(std::span<const std::uint8_t> rgb, std::int64_t start) {
    Frame frame = changed_rectangle(rgb);
    std::copy_n(rgb.begin(), 3, frame.first_pixel.begin());
    // Each row of the rectangle after a filter byte of 0: none.
    const std::size_t row_bytes = static_cast<std::size_t>(frame.width) * 3;
    std::vector<std::uint8_t> rows((row_bytes + 1) * frame.height);
    for (std::uint32_t y = 0; y < frame.height; ++y) {
        const std::uint8_t* from =
            rgb.data() + (static_cast<std::size_t>(frame.y + y) * static_cast<std::size_t>(width_) + frame.x) * 3;
        std::copy_n(from, row_bytes, rows.data() + y * (row_bytes + 1) + 1);
    }
    pool_.submit([frame = std::move(frame), rows = std::move(rows)](Deflater& deflater) mutable {
        deflater.deflate(rows, apng_level, 15, frame.deflated);
        return std::move(frame);
    });
    previous_.assign(rgb.begin(), rgb.end());
    starts_.push_back(start);
    // The oldest frame's length is known once a later one has come.
    while (pool_.pending() > most_pending_) write_next(starts_[1]);
}

void ApngWriter::write_next(std::int64_t next_start) {
    Frame frame;
    try {
        frame = pool_.take();
    } catch (const std::runtime_error& error) {
        throw FrontEndError("cannot record " + file_.final_path().string() + ": " + error.what());
    }
    std::int64_t length = next_start - starts_.front();
    starts_.pop_front();
    if (longest_frame_ <= 0 || length <= longest_frame_) {
        write_frame(frame, length);
        return;
    }
    write_frame(frame, longest_frame_);
    length -= longest_frame_;
    Frame repeat;
    repeat.width = repeat.height = 1;
    repeat.first_pixel = frame.first_pixel;
    const std::uint8_t row[] = {0, frame.first_pixel[0], frame.first_pixel[1], frame.first_pixel[2]};
    repeat_deflater_.deflate(row, apng_level, 15, repeat.deflated);
    for (; length > 0; length -= longest_frame_) write_frame(repeat, std::min(length, longest_frame_));
}

void ApngWriter::write_frame(const Frame& frame, std::int64_t length) {
    AVRational delay{0, 1};
    av_reduce(&delay.num, &delay.den, length, ticks_per_second_, 65'535);

    std::vector<std::uint8_t> control;
    append_big_endian_32(control, sequence_++);
    for (const std::uint32_t value : {frame.width, frame.height, frame.x, frame.y}) append_big_endian_32(control, value);
    append_big_endian_16(control, static_cast<std::uint16_t>(delay.num));
    append_big_endian_16(control, static_cast<std::uint16_t>(delay.den));
    // Dispose of nothing and replace the rectangle's pixels: the picture
    // before stays everywhere else.
    control.insert(control.end(), {0, 0});
    std::vector<std::uint8_t> chunks;
    chunks.reserve(frame.deflated.size() + 64);
    append_png_chunk(chunks, "fcTL", control);
    if (frames_written_ == 0) {
        // The first frame is the picture every plain PNG reader shows.
        append_png_chunk(chunks, "IDAT", frame.deflated);
    } else {
        std::vector<std::uint8_t> data = be32(sequence_++);
        data.insert(data.end(), frame.deflated.begin(), frame.deflated.end());
        append_png_chunk(chunks, "fdAT", data);
    }
    file_.write(std::as_bytes(std::span(chunks)));
    ++frames_written_;
}

void ApngWriter::finish(std::int64_t end) {
    while (pool_.pending() > 1) write_next(starts_[1]);
    if (pool_.pending() == 1) write_next(end);
    std::vector<std::uint8_t> last;
    append_png_chunk(last, "IEND", {});
    file_.write(std::as_bytes(std::span(last)));
    const std::vector<std::uint8_t> animation = animation_chunk(frames_written_);
    if (::pwrite(file_.descriptor(), animation.data(), animation.size(), animation_offset) !=
        static_cast<ssize_t>(animation.size()))
        throw FrontEndError(output_error(file_.final_path(), errno ? errno : EIO));
}

}  // namespace host
