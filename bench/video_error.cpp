// How far a recording's pictures are from the frame export of the same run:
// the mean and the worst difference of one colour component (0-255) over
// every pixel of every picture, and the PSNR over all of them (dB, "inf" when
// exact). A recording of another size than the monitor's 640x400 is held
// against the export sharp-scaled onto its 4:3 canvas. Usage: video_error
// VIDEO FRAMES_DIR
// Prints "MEAN WORST PSNR", or says why the two do not match.
#include <cstdio>

#include "support/canvas_picture.h"
#include "support/exported_frames.h"
#include "support/video_decoded.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s VIDEO FRAMES_DIR\n", argv[0]);
        return 2;
    }
    const video_testing::ExportedRun run = video_testing::read_exported_run(argv[2]);
    const video_testing::DecodedVideo video = video_testing::decode_video(argv[1]);
    if (!run.error.empty() || !video.error.empty()) {
        std::fprintf(stderr, "%s%s\n", run.error.c_str(), video.error.c_str());
        return 1;
    }
    if (run.pictures.size() != video.pictures.size()) {
        std::fprintf(stderr, "%zu pictures in the video, %zu in the export\n", video.pictures.size(),
                     run.pictures.size());
        return 1;
    }
    video_testing::ColourError error;
    const bool canvas = video.width != 640 || video.height != 400;
    for (std::size_t i = 0; i < run.pictures.size(); ++i) {
        const auto& want = run.pictures[i];
        error.add(canvas ? video_testing::on_canvas(want.own_rgb, want.width, want.height,
                                                    host::square_pixel_screen(video.width, video.height))
                               .rgb
                         : want.rgb,
                  video.pictures[i].rgb);
    }
    std::printf("%.3f %d %.2f\n", error.mean(), error.worst, error.psnr());
    return 0;
}
