// The process entry of the show's page: the show, or with the argument
// "toolkit-tour" the tour, each with the picture the page hands over.
#include "show/show.h"
#include "tour/tour.h"
#include "web/page_program.h"

namespace {

// Both end through the DOS exit call, as their process entries say.
int show_entry() { show::main(); }
int tour_entry() { tour::main(); }

const web::PageProgram programs[] = {
    {{"drowsmere", "", "Drowsmere", &show_entry}, "eye.dat"},
    {{"toolkit-tour", "", "Drowsmere toolkit tour", &tour_entry}, "sprites.pcx"},
};

}  // namespace

int main(int argc, char** argv) { return web::play_page(programs, argc, argv); }
