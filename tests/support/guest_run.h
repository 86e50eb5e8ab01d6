#pragma once
// Runs guest code on a fresh virtual-clock machine and reports how it ended.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace testing_support {

// How a test expects guest code to end: by returning, or by the DOS exit
// call with a given status. Any other ending fails the test.
struct Ending {
    std::optional<int> exit_status;  // empty: the code returns
};
inline constexpr Ending returns{};
constexpr Ending exits_with(int status) { return Ending{status}; }

struct GuestResult {
    std::optional<int> exit_status;  // empty when the code returned
    std::string output;              // what it printed on the console
    std::uint8_t mode_after = 0;     // the video mode when it ended
    pc::Time time_after = 0;
};

// A display that keeps every scan-out's essentials.
struct RecordedFrame {
    std::uint64_t retrace;
    std::uint8_t mode;
    std::vector<std::uint8_t> memory;
    pc::Palette palette;
    // Text mode only: where the cursor is and whether it is lit.
    int cursor_column;
    int cursor_row;
    bool cursor_lit;
};

class RecordingDisplay final : public pc::Display {
public:
    void scan_out(const pc::ScanOut& frame) override;
    std::vector<RecordedFrame> frames;
    // Only frames whose memory, mode or colours differ from the one before.
    std::vector<RecordedFrame> distinct() const;
    // Only frames that look different on the monitor: in text mode a move
    // or a blink of the cursor counts too.
    std::vector<RecordedFrame> distinct_on_the_monitor() const;
};

struct GuestMachine {
    explicit GuestMachine(pc::MachineConfig config = {});
    pc::Machine machine;
    std::string output;
    // Runs `code` with this machine current. An ending other than `expected`
    // (a DOS exit where the code should return, say) fails the test, so that
    // checks the exit skipped cannot pass unseen.
    GuestResult run(const std::function<void()>& code, Ending expected = returns);
};

// A folder of its own under the system's temporary folder, removed afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;

private:
    std::filesystem::path path_;
};

// A machine whose folder (what --dir sets) is a folder of its own holding
// one file, `name`, of `bytes`: for a loader read through the PC.
struct GuestWithFile {
    GuestWithFile(const std::string& name, const std::vector<std::uint8_t>& bytes);
    TempDir dir;
    GuestMachine guest;
};

std::vector<std::uint8_t> read_file(const std::filesystem::path& path);

}  // namespace testing_support
