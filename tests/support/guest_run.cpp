/*
 * Runs guest code on a virtual machine and gathers what a test checks afterwards: console text,
 * exit status, video mode, machine time and the frames shown. GuestMachine collects the output
 * through a sink set at construction, run turns the guest's exit exceptions into a result, and
 * RecordingDisplay copies each scan-out for later filtering. The folder helpers give a machine
 * real files to read and remove them afterwards.
 */
#include "support/guest_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <stdexcept>

#include "pc/text_cursor.h"
#include "pc/video_card.h"

namespace testing_support {

void RecordingDisplay::scan_out(const pc::ScanOut& frame) {
    frames.push_back({frame.retrace, frame.mode, {frame.memory.begin(), frame.memory.end()}, *frame.palette,
                      frame.cursor_column, frame.cursor_row, pc::cursor_lit(frame.retrace)});
}

// Each frame is compared with the last one kept, not with all before it, so a picture that returns
// counts again: A A B A gives A B A.
std::vector<RecordedFrame> RecordingDisplay::distinct() const {
    std::vector<RecordedFrame> out;
    for (const RecordedFrame& f : frames)
        if (out.empty() || out.back().mode != f.mode || out.back().memory != f.memory || out.back().palette != f.palette)
            out.push_back(f);
    return out;
}

std::vector<RecordedFrame> RecordingDisplay::distinct_on_the_monitor() const {
    auto same_cursor = [](const RecordedFrame& a, const RecordedFrame& b) {
        // The cursor is ignored in the graphics mode, so there a blink alone does not make a new
        // frame.
        return a.mode == pc::mode_320x200x256 ||
               (a.cursor_column == b.cursor_column && a.cursor_row == b.cursor_row && a.cursor_lit == b.cursor_lit);
    };
    std::vector<RecordedFrame> out;
    for (const RecordedFrame& f : frames)
        if (out.empty() || out.back().mode != f.mode || out.back().memory != f.memory || out.back().palette != f.palette ||
            !same_cursor(out.back(), f))
            out.push_back(f);
    return out;
}

GuestMachine::GuestMachine(pc::MachineConfig config) : machine(std::move(config)) {
    // A stop asked for by an earlier test (an interrupt it raised) is not this machine's.
    pc::clear_stop_request();
    // The sink holds this object's address, so the object must stay where it was built. Nothing
    // here empties output between runs, so a second run's result also holds the first run's text.
    machine.set_console_sink([this](std::string_view text) { output.append(text); });
}

namespace {

std::string describe(const std::optional<int>& exit_status) {
    return exit_status ? "a DOS exit with status " + std::to_string(*exit_status) : std::string("a return");
}

}  // namespace

GuestResult GuestMachine::run(const std::function<void()>& code, Ending expected) {
    pc::Boot boot(machine);
    GuestResult result;
    try {
        code();
    } catch (const pc::ProgramExit& exit) {
        result.exit_status = exit.status;
    } catch (const pc::ProgramStopped& stopped) {
        // A test that stops the code on purpose catches this in `code`.
        ADD_FAILURE() << "the guest code was stopped (status " << stopped.status << ")";
        // Takes the expected status so that the check below does not report the same stop a second
        // time.
        result.exit_status = expected.exit_status;
    }
    if (result.exit_status != expected.exit_status)
        ADD_FAILURE() << "the guest code ended by " << describe(result.exit_status) << ", expected "
                      << describe(expected.exit_status) << "; it printed \"" << output << "\"";
    result.output = output;
    result.mode_after = machine.video().mode();
    result.time_after = machine.now();
    return result;
}

TempDir::TempDir() {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = std::filesystem::temp_directory_path() / ("drowsmere-test-" + std::to_string(random()));
        // False means a folder of that name already exists, and another name is tried; a real
        // error throws from here.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

namespace {
// Needs `dir` to be constructed already. GuestWithFile declares it before `guest`, which ensures
// that and also lets the folder outlive the machine.
pc::MachineConfig in_folder_with(const TempDir& dir, const std::string& name, const std::vector<std::uint8_t>& bytes) {
    dir.write(name, bytes);
    pc::MachineConfig config;
    config.current_directory = dir.path();
    return config;
}
}  // namespace

GuestWithFile::GuestWithFile(const std::string& name, const std::vector<std::uint8_t>& bytes)
    : guest(in_folder_with(dir, name, bytes)) {}

std::filesystem::path TempDir::write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    const auto file = path_ / name;
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file;
}

std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace testing_support
