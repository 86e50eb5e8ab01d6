// The show's length on the virtual clock, in milliseconds: the yardstick for
// its wall-clock length in the window. Built by bench/window_pacing.sh only.
//
// Usage: window_show_length FOLDER   (the folder that holds eye.dat)
#include <cstdio>

#include "pc/machine.h"
#include "show/show.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    pc::MachineConfig config;
    config.current_directory = argv[1];
    pc::Machine machine(config);
    machine.set_console_sink([](std::string_view) {});
    pc::Boot boot(machine);
    try {
        show::main();
    } catch (const pc::ProgramExit&) {
    }
    std::printf("%.3f\n", pc::timeline::to_milliseconds(machine.now()));
    return 0;
}
