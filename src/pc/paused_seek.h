#pragma once
// Moving a paused show back and forth, as a live front end's keys do: on by
// running the held clock on, back by asking the run to play itself again up
// to there (Machine::request_rewind).
#include <cstdint>
#include <string>

namespace pc {

class Machine;

enum class SeekStep { retrace_back, retrace_on, second_back, second_on, to_start };

// The retrace a step from retrace `shown` goes to: a second is the retrace
// showing a second earlier or later on the timeline; the start and any step
// back from it is retrace 0, which the run takes for its first picture.
std::uint64_t seek_target(std::uint64_t shown, SeekStep step);

// While the machine's real clock is held: shows retrace `target`, going on
// to it or back. True when the machine must look again (its wait ends);
// false when there was nothing to do (not held, or there already).
bool seek_while_paused(Machine& machine, std::uint64_t target);

// When retrace `retrace` starts, as a paused front end says it: "m:ss.cc".
std::string show_time_text(std::uint64_t retrace);

}  // namespace pc
