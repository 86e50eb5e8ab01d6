#pragma once
// The folder a frame export writes to, made ready for a new run: created when
// missing, and cleared of the run that wrote there before, which would mix
// its pictures with the new ones.
#include <filesystem>
#include <string_view>

namespace host {

// The first line of every frame index; a frames.csv without it is not ours.
inline constexpr std::string_view frame_index_header = "file,retrace,time_ms,mode\n";

// Whether `name` is one a frame export gives its pictures (NNNNNN.png, the
// retrace's number in six digits or more).
bool is_frame_picture_name(std::string_view name);

// Creates `folder` if it is missing and retires the earlier runs' exports: the
// pictures an index lists (only plain PNG files by those names that are no
// newer than the index, so never a file the program did not make), then the
// index itself; both for the last whole run's frames.csv and for the working
// index of a run that was killed, with its working files. Throws
// FrontEndError with one line naming the path and the reason; a frames.csv
// that is not an index of ours is left and refused, and so is a folder that
// another run is writing now.
void prepare_frames_folder(const std::filesystem::path& folder);

}  // namespace host
