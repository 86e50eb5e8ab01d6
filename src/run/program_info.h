#pragma once
// A program that runs on the virtual PC, as every way of running one knows
// it: the process entry on the desktop and in the terminal, and the web page.

namespace drowsmere {

struct ProgramInfo {
    const char* name;     // the command's name, as in --help and messages
    const char* version;  // what --version prints after the name
    const char* title;    // the window's title; null or empty: made from the name
    int (*entry)();       // the program
};

}  // namespace drowsmere
