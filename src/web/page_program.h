#pragma once
// A program the page can play, and the page's one run of it: the show, the
// tour or a program of one's own.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "run/program_info.h"

namespace web {

// A file the program reads, served to it from memory as from a RAM disk.
struct PageFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

struct PageProgram {
    drowsmere::ProgramInfo program;
    // The picture the page hands over, which the person may swap for one of
    // their own: it is checked and served under this name. Null: the page
    // brings no picture and the program reads only `files`.
    const char* picture;
    std::span<const PageFile> files = {};
};

// Plays the program argv[1] names (the first when it names none) on a PC
// booted afresh, until it ends or the page stops it; returns main's status.
int play_page(std::span<const PageProgram> programs, int argc, char** argv);

}  // namespace web
