// A program's length on the virtual clock, in milliseconds: the yardstick for
// its wall-clock length in the window. Built by bench/window_pacing.sh only.
//
// Usage: window_show_length PROGRAM FOLDER   (drowsmere or toolkit-tour; the
// folder that holds its files)
#include <cstdio>
#include <string>

#include "pc/machine.h"
#include "show/show.h"
#include "tour/tour.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string program = argv[1];
    if (program != "drowsmere" && program != "toolkit-tour") return 2;
    pc::MachineConfig config;
    config.current_directory = argv[2];
    pc::Machine machine(config);
    machine.set_console_sink([](std::string_view) {});
    pc::Boot boot(machine);
    try {
        if (program == "drowsmere")
            show::main();
        else
            tour::main();
    } catch (const pc::ProgramExit&) {
    }
    std::printf("%.3f\n", pc::timeline::to_milliseconds(machine.now()));
    return 0;
}
