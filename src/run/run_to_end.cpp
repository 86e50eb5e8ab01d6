#include "run/run_to_end.h"

#include <optional>

#include "run/last_picture.h"

namespace run {

int run_to_end(pc::Machine& machine, const drowsmere::ProgramInfo& program) {
    // With nobody to show it to, there is no last picture to wait for, and
    // the machine keeps its way of running with no displays.
    std::optional<LastPicture> last_picture;
    if (!machine.displays().empty()) last_picture.emplace(machine);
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
    if (last_picture && last_picture->screen_unseen()) {
        const std::uint64_t showing = static_cast<std::uint64_t>(machine.now() / pc::timeline::frame_period) + 1;
        machine.run_until(pc::timeline::retrace_start(showing + end_screen_retraces));
    }
    last_picture.reset();
    for (pc::Display* display : machine.displays()) display->finish(status);
    return status;
}

}  // namespace run
