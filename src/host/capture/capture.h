#pragma once
// What the capture front ends offer the rest of the host: a recording of the
// run (GIF or video, as the file's extension asks) and the exported frames,
// each a display of the machine, and the formats the command line may name.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "host/capture/video_formats.h"
#include "pc/display.h"
#include "pc/timeline.h"

namespace host {

struct RecordingSettings {
    std::filesystem::path path;
    std::string program_name;            // for what the recorder says
    std::optional<RecordFormat> format;  // nothing: none was asked for or fits the name
    std::optional<int> quality;  // --video-quality; nothing: the format's default
    // A live front end shows the run beside it: the encoder takes second place.
    bool beside_live = false;
    // Nothing may be said while it runs (the machine runs on its own, measured).
    bool quiet = false;
    // How long the run will be, where that is known (a clip with an end).
    std::optional<pc::Time> length;
    // --record-size; nothing: the format's own screen.
    std::optional<RecordSize> size;
};

// Throws FrontEndError when the file cannot be recorded to.
std::unique_ptr<pc::Display> make_recorder(const RecordingSettings& settings);

// Throws FrontEndError when the folder cannot be made.
std::unique_ptr<pc::Display> make_frame_export(const std::filesystem::path& folder);

}  // namespace host
