#pragma once
// The options of the machine a program runs on. They belong to the virtual PC
// and its front ends; the program itself reads none of them.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/capture/capture.h"
#include "host/terminal/terminal.h"
#include "host/window/window.h"
#include "pc/dos_memory.h"
#include "pc/us_keyboard.h"

namespace host {

// A --key-at or --key-up-at: a key pressed, or let go, at a time on the
// program's clock.
struct ScheduledKey {
    double seconds = 0;
    pc::Key key = pc::Key::space;
    bool release = false;

    friend bool operator==(const ScheduledKey&, const ScheduledKey&) = default;
};

struct Options {
    std::optional<std::filesystem::path> frames_dir;
    std::optional<std::filesystem::path> record_file;
    // --record-format: the kind of recording when the file's name does not
    // say it (standard output, a device).
    std::optional<RecordFormat> record_format;
    // --video-quality: the encoder's constant-rate factor for a lossy video.
    std::optional<int> video_quality;
    // --record-size: the recording's screen, square pixels.
    std::optional<RecordSize> record_size;
    bool terminal = false;
    TerminalGraphics terminal_graphics = TerminalGraphics::automatic;
    TerminalColours terminal_colours = TerminalColours::automatic;
    // The window: asked for by --window, and the default when nothing else is
    // named and a desktop is there.
    bool window = false;
    int window_scale = 0;  // 0: as large as fits the desktop comfortably
    bool fullscreen = false;
    WindowScaling window_scaling = WindowScaling::sharp;
    // The window closes as the program ends, instead of keeping its last screen.
    bool exit_at_end = false;
    std::optional<std::filesystem::path> pacing_log;
    // The real clock with nothing attached: what the machine costs on its own.
    bool no_display = false;
    std::filesystem::path dos_dir = ".";  // the program's current folder
    std::vector<ScheduledKey> scheduled_keys;  // in the order given
    // --keys-in: a key log replayed beside any live keys; --keys-out: where
    // the run's own key log goes as it ends.
    std::optional<std::filesystem::path> keys_in;
    std::optional<std::filesystem::path> keys_out;
    // A clip: the first retrace shown and the retrace the run stops at.
    std::optional<std::uint64_t> start_retrace;
    std::optional<std::uint64_t> stop_retrace;
    std::uint32_t memory_kib = pc::default_conventional_memory / 1024;
    std::uint16_t tick_start = 0;
    bool show_help = false;
    bool show_version = false;
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line was good
};

ParseResult parse_options(const std::vector<std::string>& arguments);
// The kind of recording asked for: --record-format, else the file's extension.
std::optional<RecordFormat> recording_format(const Options& options);
// What --help says that belongs to the program rather than the machine, each
// part whole lines: what it is, the files it reads, its exit statuses.
struct ProgramWords {
    std::string description;
    std::string files;
    std::string exit_statuses;
};
std::string usage_text(const std::string& program, const ProgramWords& words);
// The help of a program that says nothing of itself (program_help.cpp).
std::string usage_text(const std::string& program);

}  // namespace host
