// The process entry of the page's programs: the show, or with the argument
// "toolkit-tour" the tour. The page hands over the picture file the program
// reads; it is served to the program from memory, as from a RAM disk. A
// file that is no picture the show can play is refused before the PC boots.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/machine.h"
#include "show/show.h"
#include "tour/tour.h"
#include "web/page_bridge.h"
#include "web/page_run.h"
#include "web/picture_check.h"
#include "web/web_display.h"

namespace {

// The page's programs, named as on the command line, and the picture file
// each reads; the first is the one the page plays unless it names another.
// Both end through the DOS exit call, as their process entries say.
int show_entry() { show::main(); }
int tour_entry() { tour::main(); }

struct PageProgram {
    drowsmere::ProgramInfo program;
    const char* picture;
};
const PageProgram programs[] = {
    {{"drowsmere", "", "Drowsmere", &show_entry}, "eye.dat"},
    {{"toolkit-tour", "", "Drowsmere toolkit tour", &tour_entry}, "sprites.pcx"},
};

}  // namespace

int main(int argc, char** argv) {
    const PageProgram* chosen = &programs[0];
    for (const auto& other : programs)
        if (argc > 1 && std::string_view(argv[1]) == other.program.name) chosen = &other;
    std::optional<std::vector<std::uint8_t>> picture = web::page::picture_file();
    if (picture) {
        if (const std::string problem = web::picture_problem(*picture); !problem.empty()) {
            web::page::picture_refused(problem);
            return 0;
        }
    }
    web::page::picture_accepted();
    web::WebDisplay display(web::page::now_ms());
    pc::MachineConfig config;
    config.current_directory = "/";
    web::run_on_page(chosen->program, config, [&](pc::Machine& machine) {
        if (picture) machine.files().mount_in_memory(chosen->picture, *picture);
    }, display);
    return 0;
}
