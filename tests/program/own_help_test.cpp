// A program's --help describes that program: the words drowsmere_add_program
// was given, and nothing of the show's; the show's and the tour's own help
// are exactly the text they have always had.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/command_run.h"
#include "support/guest_run.h"

namespace {

using testing_support::run_command;
using testing_support::TempDir;

// A failed status is recorded but does not stop the test, so the caller still compares whatever
// was printed.
std::string help_of(const std::string& program) {
    TempDir dir;
    const auto outcome = run_command(program, dir.path(), {"--help"});
    EXPECT_EQ(outcome.status, 0) << program << ": " << outcome.err;
    return outcome.out;
}

// The kept text lies in the help folder beside this source, found through __FILE__, so the source
// tree must be there when the test runs. It is read as binary to compare byte for byte. A missing
// file fails the check and gives an empty string.
std::string kept_help(const std::string& program) {
    const auto file = std::filesystem::path(__FILE__).parent_path() / "help" / (program + ".txt");
    std::ifstream in(file, std::ios::binary);
    EXPECT_TRUE(in) << "no kept help at " << file;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ProgramOwnHelp, TheShowAndTheTourSayWhatTheyAlwaysSaid) {
    for (const char* program : {"drowsmere", "toolkit-tour"}) EXPECT_EQ(help_of(program), kept_help(program)) << program;
}

TEST(ProgramOwnHelp, AProgramOfOurOwnIsDescribedByItsOwnWords) {
    const std::string help = help_of("probe-program");
    // A comma, not a line end, closes a fragment. The lines for statuses 6, 7, 9 and 2 are
    // therefore one string and must stand in the help in this order with nothing between them.
    const char* expected[] = {
        "Usage: probe-program [OPTION]...\n"
        "Probes what a program is given: the memory, the folder and the keys, told by its\n"
        "exit status.\n",
        "Files read from the program's current folder (--dir): eye.dat (a picture the\n"
        "probe needs; it ends with 1 without it).\n",
        "Exit status:\n"
        "  6        no key came in one second\n"
        "  7        a key came\n"
        "  9        its buffer could not be allocated\n"
        // A status both the program and the machine end with says both.
        "  2        never from the probe itself; or a bad option, an output that cannot\n"
        "           be written as asked",
        "  3        a front end could not do its work",
        "  128+N    stopped by signal N",
    };
    for (const char* part : expected) EXPECT_NE(help.find(part), std::string::npos) << part << "\nin:\n" << help;
    for (const char* of_the_show : {"the show's picture", "the show:", "sprites.pcx", "toolkit tour", "credits"})
        EXPECT_EQ(help.find(of_the_show), std::string::npos) << of_the_show;
    // Measures each line without its newline: 80 bytes pass, 81 fail. Text after the last newline
    // is not measured.
    for (std::size_t start = 0, end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
}

TEST(ProgramOwnHelp, AProgramThatSaysNothingOfItselfGetsWordsForAnyProgram) {
    // key-probe is made with no description, files or statuses.
    const std::string help = help_of("key-probe");
    EXPECT_NE(help.find("Runs the program on a virtual VGA PC"), std::string::npos);
    // Stands where a program with statuses of its own would have them listed.
    EXPECT_NE(help.find("  0-255    what the program returned"), std::string::npos);
    EXPECT_EQ(help.find("Files read from"), std::string::npos);
    // Here eye.dat is barred too, since key-probe names no files, while probe-program's help has
    // to mention it.
    for (const char* of_the_show : {"the show's picture", "the show:", "eye.dat", "sprites.pcx", "toolkit tour", "credits"})
        EXPECT_EQ(help.find(of_the_show), std::string::npos) << of_the_show;
}

}  // namespace
