// An installed program finds its files in PREFIX/share/NAME beside its own
// executable, from whatever folder it is started in; a file found nowhere
// says where it was looked for and how to name another folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/command_run.h"
#include "support/guest_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::run_command;
using testing_support::TempDir;

const fs::path assets = DROWSMERE_ASSETS_DIR;

// The probe as `cmake --install` would lay it out under `prefix`.
fs::path install_probe(const fs::path& prefix, bool with_data) {
    fs::create_directories(prefix / "bin");
    fs::copy_file(testing_support::program_path("probe-program"), prefix / "bin" / "probe-program");
    if (with_data) {
        fs::create_directories(prefix / "share" / "probe-program");
        fs::copy_file(assets / "eye.dat", prefix / "share" / "probe-program" / "eye.dat");
    }
    return prefix / "bin" / "probe-program";
}

std::size_t lines_in(const std::string& text) {
    std::size_t lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

TEST(InstalledData, AnInstalledProgramFindsItsFilesInItsShareFolder) {
    TempDir scratch;
    const fs::path probe = install_probe(scratch.path() / "prefix", true);
    fs::create_directories(scratch.path() / "elsewhere");
    const auto outcome = run_command(probe.string(), scratch.path() / "elsewhere", {"--frames", "f"});
    // 6: the picture loaded and a second went by with no key.
    EXPECT_EQ(outcome.status, 6) << outcome.out << outcome.err;
    EXPECT_EQ(outcome.err, "");
}

TEST(InstalledData, AFileFoundNowhereSaysWhereItWasLookedFor) {
    struct Case {
        const char* what;
        bool installed;
    };
    for (const Case& c : {Case{"in the build", false}, Case{"installed, its share folder without it", true}}) {
        TempDir scratch;
        fs::create_directories(scratch.path() / "run");
        std::string program = "probe-program";
        if (c.installed) {
            program = install_probe(scratch.path() / "prefix", false).string();
            fs::create_directories(scratch.path() / "prefix" / "share" / "probe-program");
        }
        const auto outcome = run_command(program, scratch.path() / "run", {"--frames", "f"});
        EXPECT_EQ(outcome.status, 1) << c.what;
        // The program's own words are untouched; the machine adds one line.
        EXPECT_EQ(outcome.out, "eye.dat not found\n") << c.what;
        EXPECT_EQ(lines_in(outcome.err), 1u) << c.what << ": " << outcome.err;
        EXPECT_EQ(outcome.err.rfind("probe-program: eye.dat was not in ", 0), 0u) << c.what << ": " << outcome.err;
        EXPECT_NE(outcome.err.find((scratch.path() / "run").string()), std::string::npos) << outcome.err;
        EXPECT_NE(outcome.err.find("--dir"), std::string::npos) << outcome.err;
        const std::string share = (scratch.path() / "prefix" / "share" / "probe-program").string();
        EXPECT_EQ(outcome.err.find(share) != std::string::npos, c.installed) << c.what << ": " << outcome.err;
    }
}

TEST(InstalledData, AFileThatIsFoundNeedsNoHint) {
    TempDir dir;
    const auto outcome = run_command("probe-program", dir.path(), {"--frames", "f", "--dir", assets.string()});
    EXPECT_EQ(outcome.status, 6);
    EXPECT_EQ(outcome.err, "");
}

}  // namespace
