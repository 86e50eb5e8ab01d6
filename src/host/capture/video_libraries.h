#pragma once
// FFmpeg's encoding and container libraries, loaded the first time a video
// is recorded rather than with the program. With every codec they bring
// (x264, x265, VP9, AV1, JPEG XL...), about 150 libraries in all, loading
// them costs some 40 ms of CPU at every start, more than all a window or a
// terminal draws in many seconds of the show; most runs never record a video.
// libavutil and libswscale, small and used by other front ends too, are
// linked as usual.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace host {

// The calls the video encoder makes into the two libraries.
#define DROWSMERE_AVCODEC_CALLS(X) \
    X(avcodec_alloc_context3)      \
    X(avcodec_find_encoder_by_name) \
    X(avcodec_free_context)        \
    X(avcodec_open2)               \
    X(avcodec_parameters_from_context) \
    X(avcodec_receive_packet)      \
    X(avcodec_send_frame)          \
    X(av_packet_alloc)             \
    X(av_packet_free)              \
    X(av_packet_rescale_ts)
#define DROWSMERE_AVFORMAT_CALLS(X)  \
    X(avformat_alloc_output_context2) \
    X(avformat_free_context)         \
    X(avformat_new_stream)           \
    X(avformat_write_header)         \
    X(av_interleaved_write_frame)    \
    X(av_write_trailer)              \
    X(avio_alloc_context)            \
    X(avio_context_free)             \
    X(avio_flush)

struct VideoLibraries {
#define DROWSMERE_VIDEO_CALL(name) decltype(&::name) name = nullptr;
    DROWSMERE_AVCODEC_CALLS(DROWSMERE_VIDEO_CALL)
    DROWSMERE_AVFORMAT_CALLS(DROWSMERE_VIDEO_CALL)
#undef DROWSMERE_VIDEO_CALL
};

// Loads the libraries of the major versions the program was built with, once
// for the process. Throws FrontEndError, in one line, when they or one of
// their calls cannot be found.
const VideoLibraries& video_libraries();

}  // namespace host
