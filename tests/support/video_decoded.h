/*
 * Decodes a whole video into memory and measures colour differences. decode_video feeds the best
 * video stream's packets to the decoder and stores each frame that comes out as packed RGB with
 * its time. The first failure goes into the result's error text and ends the reading, but the
 * cleanup still runs and pictures decoded before it stay in the list. ColourError stands apart: it
 * gathers sums over any number of add calls, and its mean and PSNR are worked out from them on
 * request.
 */
#pragma once
// A video file read back with libavformat and libavcodec, every stored
// picture turned back into RGB by the colour matrix and range the file is
// tagged with, and the mean and worst colour error against what was meant.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace video_testing {

struct DecodedPicture {
    double start_ms = 0;             // its presentation time from the file's start
    double length_ms = 0;            // how long it stays, where the file says
    std::vector<std::uint8_t> rgb;   // width x height packed RGB
};

struct DecodedVideo {
    std::string error;  // empty when the whole file decoded
    std::string codec;
    int width = 0, height = 0;
    double duration_ms = 0;  // the container's length
    std::vector<DecodedPicture> pictures;  // in presentation order
};

// A stream with no matrix tag, or one not listed here, is read as BT.601.
inline int swscale_matrix(AVColorSpace space) {
    switch (space) {
        case AVCOL_SPC_BT709: return SWS_CS_ITU709;
        case AVCOL_SPC_BT2020_NCL:
        case AVCOL_SPC_BT2020_CL: return SWS_CS_BT2020;
        default: return SWS_CS_ITU601;
    }
}

inline DecodedVideo decode_video(const std::filesystem::path& path) {
    DecodedVideo video;
    av_log_set_level(AV_LOG_QUIET);
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
        video.error = "cannot open " + path.string();
        // A failed open frees the context itself, so nothing is left to release here.
        return video;
    }
    AVCodecContext* codec = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* scaler = nullptr;
    // Keeps the first failure, since later ones may only follow from it.
    auto fail = [&](const std::string& what) {
        if (video.error.empty()) video.error = what;
    };
    const int stream_index = avformat_find_stream_info(format, nullptr) < 0
                                 ? -1
                                 : av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream_index < 0) fail("no video stream in " + path.string());
    AVStream* stream = stream_index >= 0 ? format->streams[stream_index] : nullptr;
    const AVCodec* decoder = stream ? avcodec_find_decoder(stream->codecpar->codec_id) : nullptr;
    if (stream && !decoder) fail("no decoder for " + path.string());
    if (decoder) {
        codec = avcodec_alloc_context3(decoder);
        avcodec_parameters_to_context(codec, stream->codecpar);
        codec->pkt_timebase = stream->time_base;
        if (avcodec_open2(codec, decoder, nullptr) < 0) fail("cannot open the decoder");
        video.codec = decoder->name;
        video.width = codec->width;
        video.height = codec->height;
        // The container counts in microseconds: 2,500,000 becomes 2500 ms. An unknown length is
        // negative, so the field stays 0 and is worked out from the last picture below.
        if (format->duration > 0) video.duration_ms = static_cast<double>(format->duration) / 1000.0;
    }
    // Empties the decoder. One packet may yield no picture or several, so this receives until the
    // decoder wants more input or has ended.
    auto take = [&] {
        while (avcodec_receive_frame(codec, frame) == 0) {
            const AVPixelFormat pixels = static_cast<AVPixelFormat>(frame->format);
            // Input and output sizes are equal, so only the pixel format changes. The context is
            // reused until a frame's size or format differs.
            scaler = sws_getCachedContext(scaler, frame->width, frame->height, pixels, frame->width, frame->height,
                                          AV_PIX_FMT_RGB24, SWS_POINT | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr,
                                          nullptr, nullptr);
            if (!scaler) {
                fail("cannot convert the decoded pictures");
                return;
            }
            const int* table = sws_getCoefficients(swscale_matrix(frame->colorspace));
            const int full_range = frame->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
            // Set again for each picture, because the tags belong to the frame while the context
            // is shared. The output is full-range RGB; brightness 0 and 1 << 16, which is 1.0 in
            // 16.16 fixed point, for contrast and saturation change nothing.
            sws_setColorspaceDetails(scaler, table, full_range, table, 1, 0, 1 << 16, 1 << 16);
            DecodedPicture picture;
            picture.rgb.resize(static_cast<std::size_t>(frame->width * frame->height * 3));
            std::uint8_t* planes[] = {picture.rgb.data()};
            const int stride = frame->width * 3;
            sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, &stride);
            const std::int64_t pts = frame->best_effort_timestamp;
            // An unset start time is a large negative number, so only a positive one is
            // subtracted. With a time base of 1/1000, a start of 40 and a timestamp of 100 give 60
            // ms.
            const std::int64_t origin = stream->start_time > 0 ? stream->start_time : 0;
            picture.start_ms = static_cast<double>(pts - origin) * av_q2d(stream->time_base) * 1000.0;
            picture.length_ms = static_cast<double>(frame->pkt_duration) * av_q2d(stream->time_base) * 1000.0;
            video.pictures.push_back(std::move(picture));
        }
    };
    while (video.error.empty() && av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == stream_index) {
            if (avcodec_send_packet(codec, packet) < 0) fail("a packet does not decode");
            take();
        }
        // Each read hands over a new packet reference, so it is dropped even for packets of other
        // streams.
        av_packet_unref(packet);
    }
    if (video.error.empty()) {
        // A null packet tells the decoder that the input is over, so it releases the pictures it
        // was holding back for reordering.
        avcodec_send_packet(codec, nullptr);
        take();
    }
    // Stable, so pictures with equal times keep the order they were decoded in.
    std::stable_sort(video.pictures.begin(), video.pictures.end(),
                     [](const DecodedPicture& a, const DecodedPicture& b) { return a.start_ms < b.start_ms; });
    // APNG has no length of its own: it ends when its last frame does.
    if (video.duration_ms <= 0 && !video.pictures.empty())
        video.duration_ms = video.pictures.back().start_ms + video.pictures.back().length_ms;
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return video;
}

// How far `got` is from `wanted`, one colour component at a time (0-255).
struct ColourError {
    double total = 0;
    double squared = 0;
    std::uint64_t components = 0;
    int worst = 0;
    // Bytes past the shorter of the two are not counted. Wanted 10, 20, 30 against got 12, 20, 25
    // adds 7 to the total, 29 to the squares and 3 components, and the worst becomes at least 5.
    void add(const std::vector<std::uint8_t>& wanted, const std::vector<std::uint8_t>& got) {
        const std::size_t n = std::min(wanted.size(), got.size());
        for (std::size_t i = 0; i < n; ++i) {
            const int difference = std::abs(int{wanted[i]} - int{got[i]});
            total += difference;
            squared += static_cast<double>(difference) * difference;
            worst = std::max(worst, difference);
        }
        components += n;
    }
    double mean() const { return components ? total / static_cast<double>(components) : 0.0; }
    // Peak signal to noise in dB over every component; infinite when exact.
    double psnr() const {
        // Avoids dividing by zero; it also makes the result infinite when nothing was added.
        if (squared == 0) return std::numeric_limits<double>::infinity();
        return 10.0 * std::log10(255.0 * 255.0 * static_cast<double>(components) / squared);
    }
};

}  // namespace video_testing
