/*
 * Gives each pass of a loop its own machine, prepared, attached to the display and booted, and
 * runs the program on it. A normal end or a stop leaves the loop; GoingBack alone starts another
 * pass. The display outlives the machines, so its clock, keys and pending seek carry over.
 */
#include "web/page_run.h"

#include <string_view>

#include "pc/clock.h"
#include "pc/guest_globals.h"
#include "pc/video_card.h"
#include "run/run_to_end.h"

namespace web {

void run_on_page(const drowsmere::ProgramInfo& program, const pc::MachineConfig& config,
                 const std::function<void(pc::Machine&)>& prepare, WebDisplay& display) {
    for (;;) {
        pc::Machine machine(config);
        prepare(machine);
        machine.attach(display);
        machine.set_console_sink([&](std::string_view text) {
            display.console_output(text, machine.video().mode() == pc::mode_text_80x25);
        });
        pc::Boot boot(machine);
        try {
            run::run_to_end(machine, program);
            return;
        } catch (const pc::ProgramStopped&) {
            display.abandon();
            return;
        } catch (const pc::ClockAtItsEnd&) {
            // A tab left showing for 3.5 days: stopped there, before its time wraps round.
            display.abandon();
            return;
        } catch (const GoingBack&) {
            // Guest globals outlive the machine, so a new one alone would start with the values
            // this pass left.
            pc::reload_guest_globals();
        }
    }
}

}  // namespace web
