#include "host/capture/video_encoder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <set>
#include <string>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "host/base/front_end_error.h"
#include "host/capture/apng_writer.h"
#include "host/capture/matroska_display.h"
#include "host/capture/video_libraries.h"

namespace host {
namespace {

// One retrace: 800 x 449 dots of 1/25,175,000 s, reduced.
constexpr AVRational retrace_time_base{1796, 125875};
constexpr int dot_clock_hz = 25'175'000;
constexpr AVRational dot_time_base{1, dot_clock_hz};
constexpr int io_buffer_size = 1 << 16;
// A picture held longer than this is stored again, as a keyframe the first
// time, so that a player seeking into a long hold (the credits) finds a
// picture at most this far back: the whole retraces in half a second.
constexpr std::int64_t hold_retraces = retrace_time_base.den / (2 * retrace_time_base.num);
static_assert(hold_retraces * retrace_time_base.num * 2 <= retrace_time_base.den);
// 640x400 shown 640x480, as the VGA's monitor drew its 400 lines: each pixel
// 5/6 as wide as it is tall.
constexpr AVRational monitor_pixel_aspect{5, 6};
constexpr AVRational square_pixel_aspect{1, 1};
// The animated PNG's deflating threads on the virtual clock.
constexpr int apng_workers = 4;
// Sized for a 640x400 picture, not for the machine's cores: an encoder's
// memory grows with each thread and each picture it holds, and the FFmpeg
// libraries with every codec library they bring already take 30 MB of the
// process (pages of their files) before the first picture, the program
// itself about 13 MB. Measured on the whole show (peak resident memory of the
// whole process, the encoder's own live allocations, PSNR against the frame
// export):
//
// x264 works on whole pictures side by side, each thread making one (1.7 MB
// with the half-pixel copies its motion search reads), keeps the pictures it
// refers back to (1.7 MB each), and looks ahead at pictures to come (1.0 MB
// each) to see how long each part of the picture stays. Its defaults, a
// thread and a half per core and 40 pictures ahead, took 115 MB.
// - Three threads: two are 1.6x slower, under 4x the show's speed.
// - Three pictures referred back to, not the six that tuning for animation
//   asks for: 5 MB less, a quarter faster, for 0.14 dB (won back below).
// - 4 pictures ahead, and none more for a thread of the look-ahead's own (it
//   then runs in step with the encoding): 5 MB less than 8 ahead, as fast.
//   No look-ahead at all loses over 1 dB, which costs more in size to win
//   back than those pictures cost in memory.
// - Plain weighted prediction, not the kind that also tries faded copies of
//   the references: with three references 0.05 dB better, a smaller file.
// - A quality level 1.3 finer wins the picture back. With all of it: 62 MB
//   instead of 72-75, 2.7 s instead of 3.3-4.0, PSNR 36.44 dB against
//   36.37, a file 4.8% bigger (1.87 MB).
// Splitting each picture among the threads instead ("sliced threads") holds
// fewer pictures (62 MB with three references) but is 1.5x slower and makes
// the file 8% bigger.
constexpr int x264_threads = 3;
constexpr int x264_references = 3;
constexpr int x264_lookahead = 4;
constexpr double x264_finer_quality = 1.3;
// The lossless Matroska needs no lookahead (nothing to share out at a fixed
// quantiser), and, its motion being whole pixels of the doubled 320x200
// picture, no search between pixels: without it the reference pictures are
// kept without their half-pixel copies (4:4:4, so three of them each), 61 MB
// instead of 104 MB, half the CPU, a file 1.5% bigger. Two threads are
// enough to stay 7x faster than the show plays.
constexpr int lossless_threads = 2;
// libvpx holds about 36 MB of its own for a 640x400 VP9 stream whatever the
// threads (its reference pictures carry 160-pixel borders), and each thread
// about 6 MB more. Three keep it at least 4x faster than the show plays on
// a busy machine (two: 6 MB less but 5-10% slower, under 4x; four: no
// faster, the same file).
constexpr int vp9_threads = 3;
constexpr int matroska_cluster_bytes = 1 << 18;

std::string av_message(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

struct FormatChoice {
    const char* muxer;
    const char* encoder;
    AVPixelFormat pixels;
    bool lossy;
};

FormatChoice choice_for(RecordFormat format) {
    switch (format) {
        case RecordFormat::mp4: return {"mp4", "libx264", AV_PIX_FMT_YUV420P, true};
        case RecordFormat::webm: return {"webm", "libvpx-vp9", AV_PIX_FMT_YUV420P, true};
        case RecordFormat::mkv: return {"matroska", "libx264rgb", AV_PIX_FMT_RGB24, false};
        case RecordFormat::apng:
        case RecordFormat::gif: break;
    }
    throw FrontEndError("a GIF or an animated PNG is not written through FFmpeg");
}

// The file's descriptor as libavformat's output, so that every byte goes
// through OutputFile's checked writes (a full disk is one clear line).
struct FileSink {
    OutputFile* file = nullptr;
    std::string failure;  // the first write error, as OutputFile put it
    // For WebM: the display size to put right in the header, which goes out
    // first and again, rewritten, at the end of a file the muxer can go back in.
    std::optional<MatroskaDisplaySize> display;
    std::int64_t position = 0;    // where the next write goes
    std::int64_t header_end = -1;  // -1: the header is still being written
};

int write_to_file(void* opaque, std::uint8_t* data, int size) {
    auto* sink = static_cast<FileSink*>(opaque);
    if (!sink->failure.empty()) return AVERROR(EIO);
    if (sink->display && (sink->header_end < 0 || sink->position < sink->header_end)) {
        const std::int64_t in_header = sink->header_end < 0 ? size : std::min<std::int64_t>(size, sink->header_end - sink->position);
        sink->display->rewrite(std::span(data, static_cast<std::size_t>(in_header)));
    }
    sink->position += size;
    try {
        sink->file->write(std::as_bytes(std::span(data, static_cast<std::size_t>(size))));
    } catch (const FrontEndError& error) {
        sink->failure = error.what();
        return AVERROR(EIO);
    }
    return size;
}

std::int64_t seek_descriptor(int fd, std::int64_t offset, int whence) {
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE) {
        struct stat status {};
        return ::fstat(fd, &status) == 0 ? status.st_size : AVERROR(errno);
    }
    const off_t at = ::lseek(fd, offset, whence);
    return at < 0 ? AVERROR(errno) : at;
}

std::int64_t seek_file(void* opaque, std::int64_t offset, int whence) {
    auto* sink = static_cast<FileSink*>(opaque);
    const std::int64_t at = seek_descriptor(sink->file->descriptor(), offset, whence);
    if (at >= 0 && (whence & ~AVSEEK_FORCE) != AVSEEK_SIZE) sink->position = at;
    return at;
}

// MP4's moov box goes in front of the pictures once they are written
// ("faststart"), so that a player can start before it has the whole file;
// the muxer reads back what it wrote for that. It gets the working file
// again, read-only, and only if it is still the very file we created.
struct ReadBack {
    int fd = -1;
};

int read_descriptor(void* opaque, std::uint8_t* data, int size) {
    for (;;) {
        const ssize_t got = ::read(static_cast<ReadBack*>(opaque)->fd, data, static_cast<std::size_t>(size));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return AVERROR(errno);
        return got == 0 ? AVERROR_EOF : static_cast<int>(got);
    }
}

std::int64_t seek_read_back(void* opaque, std::int64_t offset, int whence) {
    return seek_descriptor(static_cast<ReadBack*>(opaque)->fd, offset, whence);
}

bool same_file(int a, int b) {
    struct stat first {}, second {};
    return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

int open_read_back(AVFormatContext* context, AVIOContext** pb, const char* url, int flags, AVDictionary**) {
    auto* sink = static_cast<FileSink*>(context->opaque);
    if ((flags & AVIO_FLAG_WRITE) != 0 || sink->file->working_path() != url) return AVERROR(EPERM);
    auto back = std::make_unique<ReadBack>();
    back->fd = ::open(url, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (back->fd < 0) return AVERROR(errno);
    if (!same_file(back->fd, sink->file->descriptor())) {
        ::close(back->fd);
        return AVERROR(EPERM);
    }
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(io_buffer_size));
    *pb = buffer ? video_libraries().avio_alloc_context(buffer, io_buffer_size, 0, back.get(), read_descriptor, nullptr, seek_read_back)
                 : nullptr;
    if (!*pb) {
        av_free(buffer);
        ::close(back->fd);
        return AVERROR(ENOMEM);
    }
    back.release();
    return 0;
}

int close_read_back(AVFormatContext*, AVIOContext* pb) {
    if (!pb) return 0;
    auto* back = static_cast<ReadBack*>(pb->opaque);
    ::close(back->fd);
    delete back;
    av_freep(&pb->buffer);
    video_libraries().avio_context_free(&pb);
    return 0;
}

void set_option(void* object, const char* name, const std::string& value) {
    if (const int error = av_opt_set(object, name, value.c_str(), AV_OPT_SEARCH_CHILDREN); error < 0)
        throw FrontEndError(std::string("the video encoder refused ") + name + "=" + value + ": " + av_message(error));
}

}  // namespace

struct VideoEncoder::Impl {
    OutputFile& file;
    RecordFormat format;
    int width, height;
    AVRational pixel_aspect;
    // An animated PNG is written by a writer of our own, which deflates its
    // frames side by side (FFmpeg's encoder works on one at a time); the
    // rest of the members are then unused.
    std::optional<ApngWriter> apng;
    FormatChoice choice;
    FileSink sink;
    AVFormatContext* muxer = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    std::uint64_t first_retrace = 0;
    pc::Time first_time = 0;
    bool started = false;
    // Every picture's start in the codec's time base, to give each packet
    // its length up to the next picture, whatever order packets come in.
    std::set<std::int64_t> starts;
    std::int64_t end_in_stream = 0;
    bool pending = false;  // `frame` holds a picture not yet sent

    Impl(OutputFile& f, RecordFormat fmt, const RecordingScreen& screen)
        : file(f),
          format(fmt),
          width(screen.width),
          height(screen.height),
          pixel_aspect(screen.monitor_pixels ? monitor_pixel_aspect : square_pixel_aspect),
          choice(fmt == RecordFormat::apng ? FormatChoice{} : choice_for(fmt)) {
        sink.file = &file;
    }

    ~Impl() {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        // Anything of theirs was made after the libraries were loaded; with
        // nothing, they may never have been.
        if (!packet && !codec && !muxer) return;
        const VideoLibraries& calls = video_libraries();
        calls.av_packet_free(&packet);
        calls.avcodec_free_context(&codec);
        if (muxer) {
            if (muxer->pb) {
                av_freep(&muxer->pb->buffer);
                calls.avio_context_free(&muxer->pb);
            }
            calls.avformat_free_context(muxer);
        }
    }

    [[noreturn]] void fail(const std::string& what, int error) {
        if (!sink.failure.empty()) throw FrontEndError(sink.failure);
        throw FrontEndError("cannot record " + file.final_path().string() + ": " + what + ": " + av_message(error));
    }

    void check(int error, const char* what) {
        if (error < 0) fail(what, error);
        if (!sink.failure.empty()) throw FrontEndError(sink.failure);
    }

    void open(int quality, int threads) {
        if (needs_seeking(format) && !file.seekable())
            throw FrontEndError("cannot record " + output_name(file.final_path()) + ": " +
                                (format == RecordFormat::apng ? "an animated PNG" : choice.muxer) +
                                " needs a file it can go back in; .mkv, .webm and .gif can be streamed");
        if (format == RecordFormat::apng) {
            apng.emplace(file, width, height, dot_clock_hz, threads > 0 ? threads : apng_workers,
                         av_rescale_q(hold_retraces, retrace_time_base, dot_time_base));
            return;
        }
        av_log_set_level(AV_LOG_QUIET);
        const AVCodec* encoder = video_libraries().avcodec_find_encoder_by_name(choice.encoder);
        if (!encoder) throw FrontEndError(std::string("cannot record: this FFmpeg has no ") + choice.encoder + " encoder");
        check(video_libraries().avformat_alloc_output_context2(&muxer, nullptr, choice.muxer, nullptr), "the container");

        codec = video_libraries().avcodec_alloc_context3(encoder);
        if (!codec) fail("the codec", AVERROR(ENOMEM));
        codec->width = width;
        codec->height = height;
        codec->pix_fmt = choice.pixels;
        codec->time_base = retrace_time_base;
        codec->framerate = {retrace_time_base.den, retrace_time_base.num};
        codec->sample_aspect_ratio = pixel_aspect;
        if (choice.lossy) {
            // The RGB pixels become BT.709 luma and chroma in studio range,
            // and the file says so: players then turn them back the same way.
            codec->colorspace = AVCOL_SPC_BT709;
            codec->color_primaries = AVCOL_PRI_BT709;
            codec->color_trc = AVCOL_TRC_IEC61966_2_1;
            codec->color_range = AVCOL_RANGE_MPEG;
        }
        if (muxer->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        configure_codec(quality);
        if (threads > 0) codec->thread_count = threads;
        check(video_libraries().avcodec_open2(codec, encoder, nullptr), "the codec");

        stream = video_libraries().avformat_new_stream(muxer, nullptr);
        if (!stream) fail("the stream", AVERROR(ENOMEM));
        check(video_libraries().avcodec_parameters_from_context(stream->codecpar, codec), "the stream");
        // Asked for; Matroska and WebM keep their milliseconds.
        stream->time_base = dot_time_base;
        stream->avg_frame_rate = codec->framerate;
        stream->sample_aspect_ratio = pixel_aspect;

        auto* buffer = static_cast<std::uint8_t*>(av_malloc(io_buffer_size));
        if (!buffer) fail("the output", AVERROR(ENOMEM));
        // Without a way back the muxers write strictly forward (Matroska and
        // WebM then stream), and a muxer that must go back fails at once.
        muxer->pb = video_libraries().avio_alloc_context(buffer, io_buffer_size, 1, &sink, nullptr, write_to_file,
                                                         file.seekable() ? seek_file : nullptr);
        if (!muxer->pb) {
            av_free(buffer);
            fail("the output", AVERROR(ENOMEM));
        }
        muxer->flags |= AVFMT_FLAG_CUSTOM_IO;
        muxer->opaque = &sink;
        muxer->io_open = open_read_back;
        muxer->io_close2 = close_read_back;
        muxer->url = av_strdup(file.seekable() ? file.working_path().c_str() : "pipe:");

        AVDictionary* options = nullptr;
        if (format == RecordFormat::mp4) {
            const std::string dots = std::to_string(dot_clock_hz);
            av_dict_set(&options, "video_track_timescale", dots.c_str(), 0);
            av_dict_set(&options, "movie_timescale", dots.c_str(), 0);
            av_dict_set(&options, "movflags", "+faststart", 0);
        }
        // Matroska and WebM build each cluster in memory before it goes out,
        // by default up to 5 MB of pictures: a quarter of a megabyte each
        // takes 4.6 MB less for the lossless Matroska (1 MB for WebM), for
        // under 0.01% more file.
        if (format == RecordFormat::mkv || format == RecordFormat::webm)
            av_dict_set(&options, "cluster_size_limit", std::to_string(matroska_cluster_bytes).c_str(), 0);
        // The 4:3 the pixels fill (640x400 of 5:6: 640x480), where WebM would store it rounded.
        if (format == RecordFormat::webm && pixel_aspect.num != pixel_aspect.den)
            sink.display.emplace(width, height, pixel_aspect.num, pixel_aspect.den, width, width * 3 / 4);
        const int written = video_libraries().avformat_write_header(muxer, &options);
        av_dict_free(&options);
        if (written >= 0) video_libraries().avio_flush(muxer->pb);
        sink.header_end = sink.position;
        check(written, "the header");

        frame = av_frame_alloc();
        packet = video_libraries().av_packet_alloc();
        if (!frame || !packet) fail("the buffers", AVERROR(ENOMEM));
        frame->format = choice.pixels;
        frame->width = width;
        frame->height = height;
        check(av_frame_get_buffer(frame, 0), "the picture buffer");
        if (choice.pixels != AV_PIX_FMT_RGB24) {
            scaler = sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height,
                                    choice.pixels, SWS_POINT | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr,
                                    nullptr);
            if (!scaler) fail("the colour conversion", AVERROR(EINVAL));
            const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
            sws_setColorspaceDetails(scaler, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
        }
    }

    void configure_codec(int quality) {
        const std::string q = std::to_string(quality);
        // x264 takes fractional levels: as C's locale would write it.
        char x264_crf[16];
        std::snprintf(x264_crf, sizeof x264_crf, "%.1f", std::max(0.0, quality - x264_finer_quality));
        switch (format) {
            case RecordFormat::mp4:
                // Flat areas and hard edges: "animation" keeps them cleaner
                // for the same size.
                set_option(codec->priv_data, "preset", "medium");
                set_option(codec->priv_data, "tune", "animation");
                set_option(codec->priv_data, "crf", x264_crf);
                // No B-frames: every picture is stored in the order it is
                // shown, so a player's length is the stored samples' sum (with
                // reordering, browsers end the last picture early by the
                // reorder delay). Measured, the file is smaller too.
                codec->max_b_frames = 0;
                codec->thread_count = x264_threads;
                codec->refs = x264_references;
                set_option(codec->priv_data, "rc-lookahead", std::to_string(x264_lookahead));
                set_option(codec->priv_data, "weightp", "simple");
                set_option(codec->priv_data, "x264-params", "sync-lookahead=0");
                // A held picture's forced keyframe must be one a seek can
                // start from.
                set_option(codec->priv_data, "forced-idr", "1");
                break;
            case RecordFormat::webm:
                // Constant quality: no bit rate to aim at, only the level.
                codec->bit_rate = 0;
                set_option(codec->priv_data, "crf", q);
                // Measured on the whole show against "good" at speed 5 (4.76
                // MB, PSNR 36.35 dB, 9-13 s): realtime at speed 6 tuned for
                // screen content makes 3.26 MB at 36.40 dB in a quarter of
                // the time. Speeds 7 and 8 save little time for a bigger,
                // worse file; 5 costs a quarter more for 0.1 dB. Screen
                // tuning is what pays: flat areas and hard edges.
                set_option(codec->priv_data, "deadline", "realtime");
                set_option(codec->priv_data, "cpu-used", "6");
                set_option(codec->priv_data, "tune-content", "screen");
                // No look-ahead: it held 25 pictures (24 MB) for 0.1 dB.
                set_option(codec->priv_data, "lag-in-frames", "0");
                // Two tile columns are all 640 wide allows; the threads share
                // the 7 rows of 64-pixel blocks.
                set_option(codec->priv_data, "tile-columns", "1");
                set_option(codec->priv_data, "row-mt", "1");
                codec->thread_count = vp9_threads;
                break;
            case RecordFormat::mkv:
                set_option(codec->priv_data, "preset", "medium");
                set_option(codec->priv_data, "qp", "0");
                set_option(codec->priv_data, "x264-params", "subme=0");
                set_option(codec->priv_data, "rc-lookahead", "0");
                codec->thread_count = lossless_threads;
                set_option(codec->priv_data, "forced-idr", "1");
                break;
            case RecordFormat::apng:
            case RecordFormat::gif: break;
        }
    }

    std::int64_t in_stream(std::int64_t codec_ts) const {
        return av_rescale_q(codec_ts, codec->time_base, stream->time_base);
    }

    // A picture goes to the codec only once the next one (or the end) is
    // known: a codec without delay hands its packet back at once, and every
    // packet needs its length.
    void add(std::span<const std::uint8_t> rgb, std::uint64_t retrace, pc::Time time) {
        if (!started) {
            started = true;
            first_retrace = retrace;
            first_time = time;
        }
        const auto pts = static_cast<std::int64_t>(retrace - first_retrace);
        if (apng) {
            apng->add(rgb, av_rescale_q(pts, retrace_time_base, dot_time_base));
            return;
        }
        starts.insert(pts);
        send_pending(pts);
        check(av_frame_make_writable(frame), "the picture buffer");
        const int stride = width * 3;
        if (scaler) {
            const std::uint8_t* planes[] = {rgb.data()};
            sws_scale(scaler, planes, &stride, 0, height, frame->data, frame->linesize);
        } else {
            for (int y = 0; y < height; ++y)
                std::copy_n(rgb.data() + static_cast<std::ptrdiff_t>(y) * stride, stride,
                            frame->data[0] + static_cast<std::ptrdiff_t>(y) * frame->linesize[0]);
        }
        frame->pts = pts;
        pending = true;
    }

    // The pending picture, and again at every hold_retraces while it stays
    // on the screen until `next` (in the codec's time base, not included).
    void send_pending(std::int64_t next) {
        if (!pending) return;
        pending = false;
        const std::int64_t shown = frame->pts;
        // Every start is known before anything is sent, so that each packet,
        // whenever it comes out, has its length up to the next.
        for (std::int64_t at = shown + hold_retraces; at < next; at += hold_retraces) starts.insert(at);
        frame->pict_type = AV_PICTURE_TYPE_NONE;
        check(video_libraries().avcodec_send_frame(codec, frame), "encoding a picture");
        drain();
        for (std::int64_t at = shown + hold_retraces; at < next; at += hold_retraces) {
            // The codec may still hold the buffer: a copy, same picture.
            check(av_frame_make_writable(frame), "the picture buffer");
            frame->pts = at;
            frame->pict_type = at == shown + hold_retraces ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
            check(video_libraries().avcodec_send_frame(codec, frame), "encoding a picture");
            drain();
        }
        frame->pict_type = AV_PICTURE_TYPE_NONE;
    }

    void drain() {
        for (;;) {
            const int got = video_libraries().avcodec_receive_packet(codec, packet);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
            check(got, "encoding a picture");
            const auto next = starts.upper_bound(packet->pts);
            const std::int64_t start = in_stream(packet->pts);
            const std::int64_t until = next != starts.end() ? in_stream(*next) : end_in_stream;
            video_libraries().av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->pts = start;
            packet->duration = until - start;
            packet->stream_index = stream->index;
            check(video_libraries().av_interleaved_write_frame(muxer, packet), "writing a picture");
        }
    }

    void finish(pc::Time end) {
        // The end in the stream's time base, rounded once from the start.
        const AVRational base = apng ? dot_time_base : stream->time_base;
        end_in_stream = av_rescale_rnd(end - first_time, base.den,
                                       static_cast<std::int64_t>(base.num) * pc::timeline::units_per_second,
                                       AV_ROUND_NEAR_INF);
        if (apng) {
            apng->finish(end_in_stream);
            return;
        }
        // Rounded up: a repeat falls before the end, never on it.
        send_pending(av_rescale_rnd(end - first_time, retrace_time_base.den,
                                    static_cast<std::int64_t>(retrace_time_base.num) * pc::timeline::units_per_second,
                                    AV_ROUND_UP));
        check(video_libraries().avcodec_send_frame(codec, nullptr), "the last pictures");
        drain();
        check(video_libraries().av_write_trailer(muxer), "the end of the file");
        video_libraries().avio_flush(muxer->pb);
        check(muxer->pb->error, "the end of the file");
    }
};

VideoEncoder::VideoEncoder(OutputFile& file, RecordFormat format, int quality, int threads,
                           const RecordingScreen& screen)
    : impl_(std::make_unique<Impl>(file, format, screen)) {
    impl_->open(quality, threads);
}

VideoEncoder::~VideoEncoder() = default;

void VideoEncoder::add(std::span<const std::uint8_t> rgb, std::uint64_t retrace, pc::Time time) {
    if (rgb.size() != static_cast<std::size_t>(impl_->width) * static_cast<std::size_t>(impl_->height) * 3)
        throw FrontEndError("a picture of the wrong size for the recording");
    impl_->add(rgb, retrace, time);
    ++pictures_;
}

void VideoEncoder::finish(pc::Time end) { impl_->finish(end); }

}  // namespace host
