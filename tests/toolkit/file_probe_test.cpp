// Telling whether a file is there, in the folder the loaders read from.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/guest_run.h"
#include "toolkit/file_probe.h"
#include "toolkit/picture.h"

using namespace drowsmere;

namespace {

using testing_support::GuestMachine;
using testing_support::TempDir;

// Runs the process in `folder` for as long as it lives, then goes back.
class InFolder {
public:
    // The old folder is recorded before the change. If the change throws, the object was never
    // constructed, so its destructor does not run and the process stays where it was.
    explicit InFolder(const std::filesystem::path& folder) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~InFolder() {
        // The overload with an error code does not throw on a failed change; an exception leaving
        // a destructor would end the whole test program.
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }
    // A copy would have a destructor of its own and change the folder back a second time, perhaps
    // while the original is still in use.
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    std::filesystem::path previous_;
};

pc::MachineConfig in_folder(const std::filesystem::path& folder) {
    pc::MachineConfig config;
    config.current_directory = folder;  // what --dir sets
    return config;
}

TEST(FileExists, LooksInTheFolderGivenWithDir) {
    TempDir program_folder;
    TempDir started_in;
    program_folder.write("eye.dat", {1, 2, 3});
    std::filesystem::create_directory(program_folder.path() / "art");
    program_folder.write("art/sheet.pcx", {4});
    started_in.write("only-here.pcx", {5});
    // Declared after the temporary folders and so destroyed before them: the process steps out of
    // the folder before the object that owns it goes.
    const InFolder cwd(started_in.path());

    GuestMachine guest(in_folder(program_folder.path()));
    guest.run([] {
        EXPECT_TRUE(file_exists("eye.dat"));
        EXPECT_TRUE(file_exists("art/sheet.pcx")) << "a path inside the folder, as the loaders take it";
        EXPECT_FALSE(file_exists("missing.pcx"));
        EXPECT_FALSE(file_exists("art")) << "a folder is no file";
        EXPECT_FALSE(file_exists("only-here.pcx")) << "the folder the process started in is not looked at";
        EXPECT_FALSE(file_exists(""));
        EXPECT_FALSE(file_exists(nullptr));
    });
}

TEST(FileExists, WithoutDirLooksWhereTheProgramWasStarted) {
    TempDir started_in;
    TempDir elsewhere;
    started_in.write("eye.dat", {1});
    elsewhere.write("there.pcx", {2});
    // The machine gets no folder of its own, so the process's current folder alone decides what is
    // found; `elsewhere` is never made known to it.
    const InFolder cwd(started_in.path());

    GuestMachine guest;
    guest.run([] {
        EXPECT_TRUE(file_exists("eye.dat"));
        EXPECT_FALSE(file_exists("there.pcx"));
        EXPECT_FALSE(file_exists("missing.pcx"));
    });
}

TEST(FileExists, AgreesWithTheLoaderOnWhatOpens) {
    TempDir folder;
    folder.write("picture.pcx", std::vector<std::uint8_t>(200, 0));
    // Opening a pipe for reading normally blocks until a writer appears, and none does here, so a
    // plain open would hang the test.
    ASSERT_EQ(::mkfifo((folder.path() / "pipe.pcx").c_str(), 0600), 0);
    GuestMachine guest(in_folder(folder.path()));
    // This name exists only in the machine's memory and not in the folder, so looking at the disk
    // alone would give the wrong answer.
    guest.machine.files().mount_in_memory("ram.pcx", {1, 2, 3});
    guest.run([&] {
        // What load_pcx leaves untouched because it could not open it, the
        // probe calls missing, and the other way round.
        for (const char* name : {"picture.pcx", "pipe.pcx", "ram.pcx", "missing.pcx"}) {
            Picture picture;
            picture_alloc(&picture);
            ASSERT_NE(picture.pixels, nullptr);
            // The marker shows whether the loader read anything. The files that can be opened
            // begin with 0 or 1, so a successful load replaces 0xAB, and a byte still at 0xAB
            // means the file was not opened.
            picture.header[0] = 0xAB;
            load_pcx(name, &picture, false);
            const bool loaded = picture.header[0] != 0xAB;
            EXPECT_EQ(file_exists(name), loaded) << name;
            picture_free(&picture);
        }
        EXPECT_TRUE(file_exists("ram.pcx")) << "a file served from memory is there for the loaders";
        EXPECT_FALSE(file_exists("pipe.pcx")) << "a pipe is not a file the loaders read";
    });
    // Checked after all four names, so a handle left behind by either the probe or the loader
    // would show.
    EXPECT_EQ(guest.machine.files().open_count(), 0u) << "every probe closes what it opened";
}

TEST(FileExists, AFileThatIsNotThereIsNotCountedMissing) {
    // Asking is not loading: the host's "was not found" line names only the
    // files a loader wanted and could not open.
    const TempDir folder;
    folder.write("here.pcx", {1, 2, 3});
    GuestMachine guest(in_folder(folder.path()));
    guest.run([] {
        EXPECT_FALSE(file_exists("optional.pcx"));
        EXPECT_TRUE(file_exists("here.pcx"));
    });
    // Looked at between the two runs: the list is still empty after the probes, so the single name
    // found later can only come from load_pcx.
    EXPECT_TRUE(guest.machine.files().not_found().empty());
    // The second run uses the same machine, whose file list is still there to be read afterwards.
    guest.run([] {
        Picture picture;
        picture_alloc(&picture);
        ASSERT_NE(picture.pixels, nullptr);
        load_pcx("wanted.pcx", &picture, false);
        picture_free(&picture);
    });
    ASSERT_EQ(guest.machine.files().not_found().size(), 1u);
    EXPECT_EQ(guest.machine.files().not_found().front(), "wanted.pcx");
}

}  // namespace
