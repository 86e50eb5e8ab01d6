// The page's run of a program. The page hands over the picture file the
// program reads; it is served to the program from memory, as from a RAM
// disk, with the program's other files. A file that is no picture the show
// can play is refused before the PC boots.
#include <string>
#include <string_view>

#include "pc/machine.h"
#include "web/page_bridge.h"
#include "web/page_program.h"
#include "web/page_run.h"
#include "web/picture_check.h"
#include "web/web_display.h"

int web::play_page(std::span<const PageProgram> programs, int argc, char** argv) {
    const PageProgram* chosen = &programs[0];
    for (const auto& other : programs)
        if (argc > 1 && std::string_view(argv[1]) == other.program.name) chosen = &other;
    auto picture = web::page::picture_file();
    if (picture && chosen->picture) {
        if (const std::string problem = web::picture_problem(*picture); !problem.empty()) {
            web::page::picture_refused(problem);
            return 0;
        }
    }
    web::page::picture_accepted();
    web::WebDisplay display(web::page::now_ms());
    pc::MachineConfig config;
    config.current_directory = "/";
    // Each machine the run is had on (again, after going back) has the same files.
    web::run_on_page(chosen->program, config, [&](pc::Machine& machine) {
        for (const auto& file : chosen->files) machine.files().mount_in_memory(file.name, file.bytes);
        if (picture && chosen->picture) machine.files().mount_in_memory(chosen->picture, *picture);
    }, display);
    return 0;
}
