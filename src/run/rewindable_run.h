#pragma once
// A run that can go back in time. The PC is exact, so any earlier moment is
// had again by booting the program anew on a fresh machine and replaying
// its keys up to there, on the virtual clock, the displays told nothing
// until the moment sought. A display asks for it with
// Machine::request_rewind(); the program's stack unwinds out of its
// platform call (pc::ProgramRewound), its globals are put back as loaded,
// and the new machine holds at that retrace, showing exactly its picture.
//
// Keys handed over after going back type over the rest of the old run's
// keys; what the program prints reaches the console once, however often a
// stretch of the run is played again.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "pc/key_log.h"
#include "pc/machine.h"
#include "run/program_info.h"
#include "run/seek_gate.h"

namespace run {

struct RewindableRunSetup {
    pc::MachineConfig config;
    // Readies each new machine before its displays are attached: its
    // files, console and live display.
    std::function<void(pc::Machine&)> prepare;
    // What the machine shows to; each is attached again to every new machine.
    std::vector<pc::Display*> displays;
    // Every key of the run, each at its retrace.
    pc::KeyLog keys;
    // No seek goes before this retrace (a clip's start; 1, the first
    // picture, by default).
    std::uint64_t earliest_retrace = 1;
};

class RewindableRun {
public:
    explicit RewindableRun(RewindableRunSetup setup);
    ~RewindableRun();
    RewindableRun(const RewindableRun&) = delete;
    RewindableRun& operator=(const RewindableRun&) = delete;

    // Runs the program to its end (run_to_end), going back as often as asked.
    int run(const drowsmere::ProgramInfo& program);

    // The machine playing the run now; another after each going back.
    pc::Machine& machine() { return *machine_; }
    std::uint64_t rewinds() const { return rewinds_; }

private:
    void start_machine();
    void go_back(std::uint64_t retrace);

    RewindableRunSetup setup_;
    SeekGate gate_;
    std::unique_ptr<pc::Machine> machine_;
    std::optional<pc::Boot> boot_;
    std::uint64_t printed_ = 0;  // console bytes the run has printed, at most
    std::uint64_t rewinds_ = 0;
};

}  // namespace run
