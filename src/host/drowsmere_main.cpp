/*
 * Starts the show through host::program_main and returns its exit status.
 */
#include "host/run_program.h"
#include "show/show.h"

int main(int argc, char** argv) {
    return host::program_main({"drowsmere", DROWSMERE_VERSION, [] { show::main(); }}, argc, argv);
}
