#pragma once
// DOS file handles on the machine's current directory: open by name for
// reading, buffered byte reads, a seek relative to the end, close.
#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace pc {

class DosFiles {
public:
    explicit DosFiles(std::filesystem::path current_directory = ".") : directory_(std::move(current_directory)) {}
    ~DosFiles();
    DosFiles(const DosFiles&) = delete;
    DosFiles& operator=(const DosFiles&) = delete;

    // A handle, or -1 when the name does not open as a readable regular file
    // (a directory, a device or a pipe is "not found" to a DOS program).
    // The current directory is looked in first, then each fallback folder in
    // the order added (an installed program's own data, say).
    int open(std::string_view name);
    // Whether `name` would open, by the same rules, without opening it for the
    // program: a probe for a file that may not be there is not a missing file.
    bool exists(std::string_view name);
    void add_fallback_folder(std::filesystem::path folder) { fallbacks_.push_back(std::move(folder)); }
    // Every folder a name is looked for in, the current directory first.
    std::vector<std::filesystem::path> folders() const;
    // The names that opened in none of the folders, each once, in the order asked.
    const std::vector<std::string>& not_found() const { return not_found_; }
    void close(int handle);
    // The next byte, or -1 at end of file, on a read error or a bad handle.
    // Programs read a file a byte at a time, so the byte of the file read
    // last that is already in its buffer comes without a lookup or a call.
    int read_byte(int handle) {
        if (handle == last_read_handle_ && last_read_->next < last_read_->buffer.size())
            return last_read_->buffer[last_read_->next++];
        return read_byte_looked_up(handle);
    }
    // Up to `into.size()` of the next bytes, as that many read_byte calls
    // would give them; the count read, short only at the end of the file (or
    // for a bad handle), after which reads give nothing until a seek.
    std::size_t read(int handle, std::span<std::uint8_t> into);
    // Moves to `offset` bytes from the end. A position before the start of the
    // file is refused and leaves the handle at its end, so reads report end of file.
    bool seek_from_end(int handle, std::int64_t offset);
    std::size_t open_count() const { return files_.size(); }
    // Serves `bytes` as the file `name` in place of the folder's, the way a RAM
    // disk would, so a reader can be driven at memory speed (fuzzing). Reads and
    // seeks behave exactly as on a disk file of that content.
    void mount_in_memory(std::string name, std::vector<std::uint8_t> bytes);

private:
    struct File {
        int fd;  // -1 for a file served from memory
        const std::vector<std::uint8_t>* memory = nullptr;
        std::vector<std::uint8_t> buffer;
        std::size_t next = 0;
        bool at_end = false;
    };
    bool refill(File& file);
    int read_byte_looked_up(int handle);

    int open_in(const std::filesystem::path& folder, std::string_view name);

    std::filesystem::path directory_;
    std::vector<std::filesystem::path> fallbacks_;
    std::vector<std::string> not_found_;
    std::map<int, File> files_;
    std::map<std::string, std::vector<std::uint8_t>, std::less<>> memory_files_;
    int next_handle_ = 5;  // 0-4 are the standard devices
    int last_read_handle_ = -1;
    File* last_read_ = nullptr;  // the file of last_read_handle_ (map nodes stay put)
};

}  // namespace pc
