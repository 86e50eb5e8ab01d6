#include "host/front_ends.h"

#include "host/frame_export.h"

namespace host {

std::string missing_front_end_message(const Options& options) {
    if (options.frames_dir) return {};
    return "no front end to show the program on: use --frames DIR (try --help)";
}

FrontEnds make_front_ends(const Options& options) {
    FrontEnds ends;
    if (options.frames_dir) ends.displays.push_back(std::make_unique<FrameExport>(*options.frames_dir));
    return ends;
}

}  // namespace host
