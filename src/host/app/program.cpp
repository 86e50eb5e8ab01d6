#include "host/app/program.h"

#include "host/app/run_program.h"

namespace drowsmere {

int program_main(const ProgramInfo& program, int argc, char** argv) {
    const char* title = program.title && *program.title ? program.title : nullptr;
    return host::program_main({program.name, program.version, program.entry, title}, argc, argv);
}

}  // namespace drowsmere
