// The process entry of a program of one's own, built for the web: the same
// call drowsmere_add_program writes for the desktop, played on the page. The
// page has no command line, so what --help would say of the program is not
// needed; the files it names are fetched from beside the page.
#include <drowsmere/program.h>

#include <string_view>
#include <vector>

#include "web/page_files.h"
#include "web/page_program.h"

namespace drowsmere {

namespace {

// "dusk.pcx (the picture)" names dusk.pcx.
std::string_view file_name(std::string_view listed) { return listed.substr(0, listed.find(' ')); }

int play(const ProgramInfo& program, std::span<const char* const> listed, int argc, char** argv) {
    std::vector<web::PageFile> files;
    for (const char* entry : listed) {
        const std::string_view name = file_name(entry);
        // One the server does not have is left out: the program's own check
        // for it says so, as on the PC.
        if (auto bytes = web::page::fetch_file(name)) files.push_back({std::string(name), std::move(*bytes)});
    }
    const web::PageProgram page_program[] = {{program, nullptr, files}};
    return web::play_page(page_program, argc, argv);
}

}  // namespace

int program_main(const ProgramInfo& program, int argc, char** argv) { return play(program, {}, argc, argv); }

int program_main(const ProgramInfo& program, const ProgramDetails& details, int argc, char** argv) {
    return play(program, details.files, argc, argv);
}

}  // namespace drowsmere
