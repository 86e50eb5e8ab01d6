// The page's run of a program. The page hands over the picture file the
// program reads; it is served to the program from memory, as from a RAM
// disk, with the program's other files. A file that is no picture the show
// can play is refused before the PC boots.
#include <string>
#include <string_view>

#include "pc/machine.h"
#include "pc/video_card.h"
#include "run/run_to_end.h"
#include "web/page_bridge.h"
#include "web/page_program.h"
#include "web/picture_check.h"
#include "web/web_display.h"

int web::play_page(std::span<const PageProgram> programs, int argc, char** argv) {
    const PageProgram* chosen = &programs[0];
    for (const auto& other : programs)
        if (argc > 1 && std::string_view(argv[1]) == other.program.name) chosen = &other;
    pc::MachineConfig config;
    config.current_directory = "/";
    pc::Machine machine(config);
    for (const auto& file : chosen->files) machine.files().mount_in_memory(file.name, file.bytes);
    if (auto picture = web::page::picture_file(); picture && chosen->picture) {
        if (const std::string problem = web::picture_problem(*picture); !problem.empty()) {
            web::page::picture_refused(problem);
            return 0;
        }
        machine.files().mount_in_memory(chosen->picture, std::move(*picture));
    }
    web::page::picture_accepted();
    web::WebDisplay display(web::page::now_ms());
    machine.attach(display);
    machine.set_console_sink([&](std::string_view text) {
        display.console_output(text, machine.video().mode() == pc::mode_text_80x25);
    });
    pc::Boot boot(machine);
    try {
        run::run_to_end(machine, chosen->program);
    } catch (const pc::ProgramStopped&) {
        display.abandon();
    }
    return 0;
}
