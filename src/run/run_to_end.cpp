#include "run/run_to_end.h"

namespace run {

int run_to_end(pc::Machine& machine, const drowsmere::ProgramInfo& program) {
    int status = 0;
    try {
        status = program.entry() & 0xFF;
    } catch (const pc::ProgramExit& exit) {
        status = exit.status;
    }
    // A signal that came with the program's last words (a pipe that
    // closed under the credits) still stops the run: nothing is
    // finished that the user asked to stop.
    machine.check_stop();
    for (pc::Display* display : machine.displays()) display->finish(status);
    return status;
}

}  // namespace run
