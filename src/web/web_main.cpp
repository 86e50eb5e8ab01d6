// The process entry of the page's programs: the show, or with the argument
// "toolkit-tour" the tour. The page hands over the picture file the program
// reads; it is served to the program from memory, as from a RAM disk. A
// file that is no picture the show can play is refused before the PC boots.
#include <string>
#include <string_view>

#include "pc/machine.h"
#include "pc/video_card.h"
#include "show/show.h"
#include "tour/tour.h"
#include "web/page_bridge.h"
#include "web/picture_check.h"
#include "web/web_display.h"

int main(int argc, char** argv) {
    const bool tour = argc > 1 && std::string_view(argv[1]) == "toolkit-tour";
    pc::MachineConfig config;
    config.current_directory = "/";
    pc::Machine machine(config);
    if (auto picture = web::page::picture_file()) {
        if (const std::string problem = web::picture_problem(*picture); !problem.empty()) {
            web::page::picture_refused(problem);
            return 0;
        }
        machine.files().mount_in_memory(tour ? "sprites.pcx" : "eye.dat", std::move(*picture));
    }
    web::page::picture_accepted();
    web::WebDisplay display(web::page::now_ms());
    machine.attach(display);
    machine.set_console_sink([&](std::string_view text) {
        display.console_output(text, machine.video().mode() == pc::mode_text_80x25);
    });
    pc::Boot boot(machine);
    try {
        if (tour)
            tour::main();
        else
            show::main();
    } catch (const pc::ProgramExit& exit) {
        display.finish(exit.status);
    } catch (const pc::ProgramStopped&) {
        display.abandon();
    }
    return 0;
}
