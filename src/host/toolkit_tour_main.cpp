/*
 * Hands the tour to program_main, whose result becomes the exit status.
 */
#include "host/run_program.h"
#include "tour/tour.h"

int main(int argc, char** argv) {
    return host::program_main({"toolkit-tour", DROWSMERE_VERSION, [] { tour::main(); }}, argc, argv);
}
