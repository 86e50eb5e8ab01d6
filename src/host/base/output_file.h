#pragma once
// A file the program writes and puts in place only once it is whole.
//
// It is written under a working name of its own, next to the final name
// (NAME.XXXXXX.partial, created new: never a file, link, pipe or device that
// was there before), and renamed over the final name when it is committed. A
// final name that exists is replaced by the rename, never written through.
// An output that is not committed is removed again: nothing is left that
// looks whole but is not.
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>

namespace host {

class OutputFile {
public:
    // Creates the working file. Throws FrontEndError with one line naming the
    // path and the reason (a missing or unwritable folder, a name too long
    // once the working suffix is added, a directory at the final name).
    explicit OutputFile(std::filesystem::path final_path);
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // Removes the working file unless it was committed.
    ~OutputFile();

    const std::filesystem::path& final_path() const { return final_path_; }
    const std::filesystem::path& working_path() const { return working_path_; }

    // The open descriptor (-1 once closed or handed over).
    int descriptor() const { return fd_; }
    // A stdio stream over the descriptor, made on first use; it belongs to
    // this object (never fclose it yourself).
    std::FILE* stream();
    // Gives the descriptor to a library that will close it itself.
    int release_descriptor();

    // Writes everything or throws FrontEndError ("no space left on device").
    void write(std::span<const std::byte> bytes);
    void write(const std::string& text);

    // Flushes and closes the file, then renames it over the final name.
    // Throws FrontEndError; the working file is then removed.
    void commit();
    // Removes the working file (nothing happens once committed).
    void discard() noexcept;

private:
    void close_or_throw();

    std::filesystem::path final_path_;
    std::filesystem::path working_path_;
    int fd_ = -1;
    std::FILE* stream_ = nullptr;
    bool finished_ = false;  // committed or discarded
};

// "cannot write PATH: REASON", the one line every output failure reads as.
std::string output_error(const std::filesystem::path& path, int error_number);

}  // namespace host
