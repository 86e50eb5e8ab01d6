#pragma once
// A file the program writes and puts in place only once it is whole.
//
// It is written under a working name of its own, next to the final name
// (NAME.XXXXXX.partial, created new: never a file, link or pipe that was
// there before), and renamed over the final name when it is committed. A
// final name that exists is replaced by the rename, never written through.
// An output that is not committed is removed again: nothing is left that
// looks whole but is not.
//
// The working file is locked (flock) for as long as it is open, so that a
// later run can tell the working file of a run that was killed (no one holds
// its lock) from one still being written, and remove only the former.
//
// Two kinds of name are written through instead, since replacing them would
// break what they stand for: a character or block device (/dev/null, a
// terminal, a tape) is opened as it is and written in place, and "-" or a name
// for our own standard output or error (/dev/stdout) is written to that
// stream. Such an output is never seekable, has no working name, and nothing
// is renamed or removed for it.
#include <sys/stat.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Where an output's bytes go.
enum class OutputTarget {
    file,             // a new file, renamed over the name once whole
    standard_output,  // "-", or a name that is our standard output or error
    device,           // a character or block device, written in place
};

// What writing `path` would mean now (links are followed).
OutputTarget output_target(const std::filesystem::path& path);
// STDOUT_FILENO for "-" or a name of the very file our standard output is,
// STDERR_FILENO likewise for standard error; -1 for any other name.
int standard_stream_named(const std::filesystem::path& path);

// How messages name an output: "standard output" for "-".
std::string output_name(const std::filesystem::path& path);

// "cannot write PATH: REASON", the one line every output failure reads as.
std::string output_error(const std::filesystem::path& path, int error_number);

// Empty unless `output` names the same file as one of `inputs` (the same
// device and inode, whatever link leads there; "-" is our standard output):
// then the one line that refuses it. Inputs that are not there are skipped.
std::string refuse_output_over_input(const std::filesystem::path& output,
                                     const std::vector<std::filesystem::path>& inputs);

// Whether an earlier run's working files beside the final name are looked for
// and removed when a new one is made. A writer that clears a whole folder of
// them once (the frame export) leaves it to that.
enum class EarlierWorkingFiles { retire, leave };

class OutputFile {
public:
    // Creates the working file, or opens the device or stream written
    // through. Throws FrontEndError with one line naming the path and the
    // reason (a missing or unwritable folder, a name too long once the
    // working suffix is added, a directory at the final name, a device that
    // cannot be opened).
    explicit OutputFile(std::filesystem::path final_path,
                        EarlierWorkingFiles earlier = EarlierWorkingFiles::retire);
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // Removes the working file unless it was committed.
    ~OutputFile();

    const std::filesystem::path& final_path() const { return final_path_; }
    // Empty for an output written through.
    const std::filesystem::path& working_path() const { return working_path_; }
    OutputTarget target() const { return target_; }
    bool written_through() const { return target_ != OutputTarget::file; }
    // A writer may go back and write over what it wrote: only in a file of
    // our own, which starts at its first byte.
    bool seekable() const { return !written_through(); }

    // The open descriptor (-1 once closed).
    int descriptor() const { return fd_; }
    // A stdio stream over the descriptor, made on first use; it belongs to
    // this object (never fclose it yourself).
    std::FILE* stream();

    // Writes everything or throws FrontEndError ("no space left on device").
    void write(std::span<const std::byte> bytes);
    void write(const std::string& text);
    // Hands what the stream holds to the system, so that another process
    // (a later run reading an index) sees it; throws FrontEndError.
    void flush();

    // Flushes and closes the file, then renames it over the final name (a
    // device or stream is only flushed and closed). Throws FrontEndError; the
    // working file is then removed.
    void commit();
    // Removes the working file (nothing happens once committed; a device or
    // stream is closed, never removed).
    void discard() noexcept;

private:
    void open_working_file();
    void close_or_throw();
    void release_lock() noexcept;

    std::filesystem::path final_path_;
    std::filesystem::path working_path_;
    OutputTarget target_ = OutputTarget::file;
    int fd_ = -1;
    // A second descriptor of the working file's open file, holding its lock
    // from creation until after the rename, when the writing one is closed.
    int lock_fd_ = -1;
    std::FILE* stream_ = nullptr;
    bool finished_ = false;  // committed or discarded
};

// --- working files left by a run that did not end ---------------------------

// Whether `name` is one a working file of `final_name` takes (NAME.XXXXXX.partial).
bool is_working_name(std::string_view name, std::string_view final_name);
// The final name a working file's name stands for; empty when it is not one.
std::string final_name_of_working(std::string_view name);

// A working file of ours that an earlier run left, opened and locked so that
// nothing else removes or writes it meanwhile. Only a plain file (never a
// link, pipe or folder) whose lock no one holds is taken.
class StaleWorkingFile {
public:
    enum class State {
        taken,   // ours to read and remove
        in_use,  // its lock is held: a run is writing it
        absent,  // not there, not a plain file we can open, or not lockable at all
    };

    explicit StaleWorkingFile(std::filesystem::path path);
    ~StaleWorkingFile();
    StaleWorkingFile(const StaleWorkingFile&) = delete;
    StaleWorkingFile& operator=(const StaleWorkingFile&) = delete;

    State state() const { return state_; }
    const std::filesystem::path& path() const { return path_; }
    int descriptor() const { return fd_; }
    const struct stat& status() const { return status_; }
    // The whole file as it is now.
    std::string read_all() const;
    // Removes it, if its name still names the file held. Throws FrontEndError.
    void remove();

private:
    std::filesystem::path path_;
    State state_ = State::absent;
    int fd_ = -1;
    struct stat status_ {};
};

// Removes every working file of `final_path` that an earlier run left beside
// it and no one holds. Quiet: what cannot be removed stays.
void retire_earlier_working_files(const std::filesystem::path& final_path) noexcept;

}  // namespace host
