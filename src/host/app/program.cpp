/*
 * Hands both forms of the entry to host::program_main, the shorter with empty details, which leave
 * --help its general words.
 */
#include "host/app/program.h"

#include "host/app/run_program.h"

namespace drowsmere {

int program_main(const ProgramInfo& program, int argc, char** argv) {
    return host::program_main(program, {}, argc, argv);
}

int program_main(const ProgramInfo& program, const ProgramDetails& details, int argc, char** argv) {
    return host::program_main(program, details, argc, argv);
}

}  // namespace drowsmere
