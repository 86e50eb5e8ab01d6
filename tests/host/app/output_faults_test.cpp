// Every file the program writes, against what may already stand at its name
// or around it: how the run ends, what it says, and what it leaves.
//
// One row per output and fault. An output is a command line that writes a
// file whose name the row knows; a fault is set up at that name or at its
// folder before the run. To cover another output, add an Output (with its own
// runner if it needs a desktop) and its rows to the table.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <memory>

#include "support/command_run.h"
#include "support/guest_run.h"
#include "support/output_device_node.h"
#include "support/scoped_tmpfs.h"
#include "support/whole_outputs.h"

namespace {

namespace fs = std::filesystem;
using testing_support::CommandOptions;
using testing_support::CommandOutcome;

// Compared with the file's contents after each run, so that a write reaching it through a link
// shows up.
const std::string precious_text = "precious\n";

// The run's folder: the show's picture, and a file of the user's that no
// fault may change.
struct RunFolder : testing_support::TempDir {
    RunFolder() {
        write("eye.dat", testing_support::read_file(fs::path(DROWSMERE_ASSETS_DIR) / "eye.dat"));
        std::ofstream(precious()) << precious_text;
    }
    fs::path precious() const { return path() / "precious"; }
};

using whole_outputs::slurp;
using whole_outputs::is_whole_gif;
using whole_outputs::is_whole_index;
using whole_outputs::is_whole_png;

// --- outputs ------------------------------------------------------------------

using Runner = std::function<CommandOutcome(const fs::path& dir, const std::vector<std::string>& arguments,
                                            const CommandOptions& options)>;

// Arguments name their files relative to `dir`, where the command runs, so the same strings turn
// up unchanged in its messages.
CommandOutcome run_drowsmere(const fs::path& dir, const std::vector<std::string>& arguments,
                             const CommandOptions& options) {
    return testing_support::run_command("drowsmere", dir, arguments, options);
}

// `arguments` and `file` must agree: for the same folder, `file` has to return the path that the
// command line really writes, or the fault is set up in one place and the output lands in another.
// Both are relative to the run's folder.
struct Output {
    const char* name;
    // The command line that writes it into `folder`, and where it lands.
    std::vector<std::string> (*arguments)(const std::string& folder);
    std::string (*file)(const std::string& folder);
    bool (*is_whole)(const fs::path&);
    // The other members are plain function pointers, which the captureless lambdas below convert
    // to. This one is a std::function, so a runner may carry state of its own.
    Runner run = run_drowsmere;
};

// Shares its command line with frame_index. The two differ only in which file of the export the
// fault is put at and which one is examined afterwards.
const Output frame_picture{
    "a frame picture", [](const std::string& f) -> std::vector<std::string> { return {"--frames", f}; },
    [](const std::string& f) { return f + "/000001.png"; }, is_whole_png};
const Output frame_index{
    "the frame index", [](const std::string& f) -> std::vector<std::string> { return {"--frames", f}; },
    [](const std::string& f) { return f + "/frames.csv"; }, is_whole_index};
const Output recording{
    "the recording", [](const std::string& f) -> std::vector<std::string> { return {"--record", f + "/show.gif"}; },
    [](const std::string& f) { return f + "/show.gif"; }, is_whole_gif};

// --- faults -------------------------------------------------------------------

struct FaultSetup {
    // The reference members point at the test's own locals, so an option a fault sets or a disk it
    // mounts stays in force through the run and the checks, after `make` has returned.
    const RunFolder& dir;
    fs::path file;  // the output's final name
    CommandOptions& options;
    std::unique_ptr<testing_support::ScopedTmpfs>& disk;
    // Left empty by faults that make no such file. When set, the test expects a symbolic link
    // still to be there and leaves it out of its count of working files.
    fs::path users_file = {};  // a file of the user's the fault made beside the output
};

// `make` runs before the command, and a reason it returns skips the test. `still_there` is called
// only for rows marked Left::untouched and must be set for a fault used in one.
struct Fault {
    const char* name;
    std::string folder = "out";  // where the output is asked to go, in the run's folder
    // Puts the fault in place; returns why it cannot be on this machine, or "".
    std::string (*make)(FaultSetup& setup);
    // True while what the fault put at the output's name is there as it was.
    bool (*still_there)(const fs::path& file, const fs::path& precious) = nullptr;
};

// For faults that can be set up anywhere, hence the empty reason. Mind the order: `make` gets the
// user's file first and the output's name second, while `still_there` gets them the other way
// round.
std::string in_place(FaultSetup& s, void (*make)(const fs::path& precious, const fs::path& at)) {
    fs::create_directories(s.file.parent_path());
    make(s.dir.precious(), s.file);
    return {};
}

// The check looks at the link itself and where it points. Where the table expects an output
// instead, the link must have been replaced by a new file, not followed into the user's file.
const Fault symlink_to_precious{
    "a symbolic link to the user's file", "out",
    [](FaultSetup& s) { return in_place(s, [](const fs::path& p, const fs::path& at) { fs::create_symlink(p, at); }); },
    [](const fs::path& at, const fs::path& p) { return fs::is_symlink(at) && fs::read_symlink(at) == p; }};
// A count of 2 means the user's file and this name still share one file. Replacing the name would
// bring it down to 1.
const Fault hard_link_to_precious{
    "a hard link to the user's file", "out",
    [](FaultSetup& s) { return in_place(s, [](const fs::path& p, const fs::path& at) { fs::create_hard_link(p, at); }); },
    [](const fs::path& at, const fs::path&) { return fs::is_regular_file(at) && fs::hard_link_count(at) == 2; }};
const Fault named_pipe{
    "a named pipe nobody reads", "out",
    [](FaultSetup& s) {
        // ASSERT_EQ can stand only in a function returning void, as this lambda does. Opening a
        // pipe for writing normally blocks until somebody reads it, which is why the test also
        // checks for a run that hung.
        return in_place(s, [](const fs::path&, const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); });
    },
    [](const fs::path& at, const fs::path&) { return fs::status(at).type() == fs::file_type::fifo; }};
const Fault device_node{
    "a device node", "out",
    [](FaultSetup& s) {
        // Does without in_place because making a device node can fail on some machines, and the
        // helper's reason has to reach the test.
        fs::create_directories(s.file.parent_path());
        return output_testing::make_null_device(s.file);
    },
    [](const fs::path& at, const fs::path&) { return output_testing::is_null_device(at); }};
const Fault dead_device{
    "a device node no driver serves", "out",
    [](FaultSetup& s) {
        fs::create_directories(s.file.parent_path());
        return output_testing::make_dead_device(s.file);
    },
    [](const fs::path& at, const fs::path&) { return output_testing::is_dead_device(at); }};
// The file inside lets the check tell that the folder was left alone, and not emptied or made
// anew.
const Fault folder_in_the_way{
    "a folder with a file in it", "out",
    [](FaultSetup& s) {
        return in_place(s, [](const fs::path&, const fs::path& at) {
            fs::create_directories(at);
            std::ofstream(at / "keep") << "keep";
        });
    },
    [](const fs::path& at, const fs::path&) { return fs::is_directory(at) && slurp(at / "keep") == "keep"; }};
const Fault full_disk{"a disk that fills up", "out", [](FaultSetup& s) -> std::string {
                          // The small disk is mounted at the output's own folder, so the rest of
                          // the run's folder keeps its space and only the output runs out. The
                          // writes start well and fail part of the way.
                          s.disk = std::make_unique<testing_support::ScopedTmpfs>(s.file.parent_path(), "16k", false);
                          return s.disk->mounted() ? "" : "cannot mount a small file system here (needs root)";
                      }};
const Fault read_only_disk{"a read-only disk", "out", [](FaultSetup& s) -> std::string {
                               s.disk = std::make_unique<testing_support::ScopedTmpfs>(s.file.parent_path(), "64k", true);
                               return s.disk->mounted() ? "" : "cannot mount a small file system here (needs root)";
                           }};
const Fault unwritable_folder{"a folder without write permission", "out", [](FaultSetup& s) -> std::string {
                                  // Root is normally not held back by permission bits, so the
                                  // fault first asks whether they can be enforced here, and
                                  // further down has the command run without that override.
                                  if (!testing_support::permissions_can_be_enforced())
                                      return "file permissions do not stop writes on this machine";
                                  // The folder has to exist before its write permission is taken
                                  // away. Read and search remain, so it can be entered and listed
                                  // but no file can be created in it.
                                  fs::create_directories(s.file.parent_path());
                                  fs::permissions(s.file.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
                                  s.options.without_permission_override = true;
                                  return {};
                              }};
// An ordinary user's run, below a folder that user may not look into.
const Fault unsearchable_parent{"a parent folder the user cannot enter", "locked/out", [](FaultSetup& s) -> std::string {
                                    // Only root can start the command under another user's id.
                                    if (::geteuid() != 0) return "needs root to run the command as a user of its own";
                                    fs::create_directories(s.dir.path() / "locked");
                                    fs::permissions(s.dir.path() / "locked", fs::perms::none);
                                    // The other user must be able to enter the run's folder and
                                    // read eye.dat's surroundings; with that open, the denial can
                                    // only come from `locked`.
                                    fs::permissions(s.dir.path(), fs::perms::all);
                                    s.options.as_user = 64'123;  // no one's account
                                    return {};
                                }};
const Fault symlink_loop{"a loop of symbolic links", "loop/out", [](FaultSetup& s) -> std::string {
                             // Each link points at the other by a name relative to its own folder,
                             // so resolving loop/out goes round until the system gives up.
                             fs::create_symlink("loop2", s.dir.path() / "loop");
                             fs::create_symlink("loop", s.dir.path() / "loop2");
                             return {};
                         }};
// One byte more than the 255 a file name may have on Linux. It must stay above long_name and the
// table, which copy it as they are initialised, since objects in one file are initialised from top
// to bottom.
const std::string long_component(256, 'n');
const Fault long_name{"a folder name over 255 bytes", long_component + "/out",
                      [](FaultSetup&) -> std::string { return {}; }};
// Where a fixed working name once was: a link there is the user's, and stays.
const Fault link_at_old_working_name{
    "a symbolic link at NAME.partial", "out",
    [](FaultSetup& s) -> std::string {
        fs::create_directories(s.file.parent_path());
        // For the recording this is out/show.gif.partial. It leads to the user's file, so a
        // program that opened that name for writing would spoil it.
        s.users_file = s.file.string() + ".partial";
        fs::create_symlink(s.dir.precious(), s.users_file);
        return {};
    }};
// eye.dat is a regular file already in the run's folder, so nothing needs setting up: no folder
// can be made below it.
const Fault file_as_folder{"a file where its folder would be", "eye.dat/out",
                           [](FaultSetup&) -> std::string { return {}; }};
// The control for each output: it shows that the output comes out whole when no fault interferes,
// so a failure in another row can be put down to its fault.
const Fault nothing_wrong{"nothing in the way", "out", [](FaultSetup& s) -> std::string {
                              fs::create_directories(s.file.parent_path());
                              return {};
                          }};

// --- the table ----------------------------------------------------------------

enum class Left {
    output,     // the output, whole, a file of its own
    untouched,  // what the fault put at its name, as it was
    nothing,    // nothing at its name
};

// The output and fault are references to the constants above, which live as long as the program,
// so rows can be copied freely.
struct OutputFaultCase {
    const char* id;  // the test's name
    const Output& output;
    const Fault& fault;
    int status;           // 1: the show's own end
    // Looked for anywhere in the line, so a row may give only its end, as FramesOnAFullDisk does
    // because either a picture or the index may be the file that fails. Unused when the status is
    // 1, where standard error must be empty.
    std::string message;  // in the one line on standard error, after "drowsmere: "
    bool before_run;      // refused before the program started
    Left left;
};

const std::string out_picture = "out/000001.png", out_index = "out/frames.csv", out_gif = "out/show.gif";
const std::string not_an_index = "out/frames.csv is there and is not a frame index this program can replace";

// Status 3 is a run that could not write its output. In most such rows that is found before the
// program starts; the exceptions are a folder at a picture's name and the two full disks, which
// come to light only while writing.
const OutputFaultCase output_faults[] = {
    {"PictureAlone", frame_picture, nothing_wrong, 1, "", false, Left::output},
    {"PictureOverASymlink", frame_picture, symlink_to_precious, 1, "", false, Left::output},
    {"PictureOverAHardLink", frame_picture, hard_link_to_precious, 1, "", false, Left::output},
    {"PictureOverANamedPipe", frame_picture, named_pipe, 1, "", false, Left::output},
    // A device is written through, and stays.
    {"PictureOverADevice", frame_picture, device_node, 1, "", false, Left::untouched},
    {"PictureOverAFolder", frame_picture, folder_in_the_way, 3, "cannot write " + out_picture + ": Is a directory",
     false, Left::untouched},
    // The pictures and the index share their folder's disk: one row for both.
    {"FramesOnAFullDisk", frame_picture, full_disk, 3, ": No space left on device", false, Left::nothing},
    {"FramesOnAReadOnlyDisk", frame_picture, read_only_disk, 3, "cannot write " + out_index + ": Read-only file system",
     true, Left::nothing},
    {"FramesInAnUnwritableFolder", frame_picture, unwritable_folder, 3,
     "cannot write " + out_index + ": Permission denied", true, Left::nothing},
    {"FramesBelowAnUnsearchableFolder", frame_picture, unsearchable_parent, 3,
     "cannot create the frames folder locked/out: Permission denied", true, Left::nothing},
    {"FramesBehindASymlinkLoop", frame_picture, symlink_loop, 3,
     "cannot create the frames folder loop/out: Too many levels of symbolic links", true, Left::nothing},
    {"FramesBelowALongName", frame_picture, long_name, 3,
     "cannot create the frames folder " + long_component + "/out: File name too long", true, Left::nothing},
    {"FramesBelowAFile", frame_picture, file_as_folder, 3, "cannot create the frames folder eye.dat/out: Not a directory",
     true, Left::nothing},

    {"IndexAlone", frame_index, nothing_wrong, 1, "", false, Left::output},
    {"IndexBesideALinkAtItsOldWorkingName", frame_index, link_at_old_working_name, 1, "", false, Left::output},
    // A frames.csv that is not an index of ours is the user's: left, and the run refused.
    {"IndexOverASymlink", frame_index, symlink_to_precious, 3, not_an_index, true, Left::untouched},
    {"IndexOverAHardLink", frame_index, hard_link_to_precious, 3, not_an_index, true, Left::untouched},
    {"IndexOverANamedPipe", frame_index, named_pipe, 3, not_an_index, true, Left::untouched},
    {"IndexOverAFolder", frame_index, folder_in_the_way, 3, not_an_index, true, Left::untouched},
    {"IndexOverADevice", frame_index, device_node, 3, not_an_index, true, Left::untouched},

    {"RecordingAlone", recording, nothing_wrong, 1, "", false, Left::output},
    {"RecordingBesideALinkAtItsOldWorkingName", recording, link_at_old_working_name, 1, "", false, Left::output},
    {"RecordingOverASymlink", recording, symlink_to_precious, 1, "", false, Left::output},
    {"RecordingOverAHardLink", recording, hard_link_to_precious, 1, "", false, Left::output},
    {"RecordingOverANamedPipe", recording, named_pipe, 1, "", false, Left::output},
    {"RecordingOverADeadDevice", recording, dead_device, 3, "cannot write " + out_gif + ": No such device or address",
     true, Left::untouched},
    {"RecordingOverAFolder", recording, folder_in_the_way, 3, "cannot write " + out_gif + ": Is a directory", true,
     Left::untouched},
    {"RecordingOnAFullDisk", recording, full_disk, 3, "cannot write " + out_gif + ": No space left on device", false,
     Left::nothing},
    {"RecordingOnAReadOnlyDisk", recording, read_only_disk, 3, "cannot write " + out_gif + ": Read-only file system",
     true, Left::nothing},
    {"RecordingInAnUnwritableFolder", recording, unwritable_folder, 3, "cannot write " + out_gif + ": Permission denied",
     true, Left::nothing},
    {"RecordingBelowAnUnsearchableFolder", recording, unsearchable_parent, 3,
     "cannot write locked/out/show.gif: Permission denied", true, Left::nothing},
    {"RecordingBehindASymlinkLoop", recording, symlink_loop, 3,
     "cannot write loop/out/show.gif: Too many levels of symbolic links", true, Left::nothing},
    {"RecordingBelowALongName", recording, long_name, 3,
     "cannot write " + long_component + "/out/show.gif: File name too long", true, Left::nothing},
    {"RecordingBelowAFile", recording, file_as_folder, 3, "cannot write eye.dat/out/show.gif: Not a directory", true,
     Left::nothing},
};

// Every file under `folder` whose name marks it as a working file.
std::vector<fs::path> working_files(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code error;
    // Errors go into `error` instead of being thrown, and folders that may not be read are passed
    // over. Symbolic links to folders are not followed, so the loop fault cannot trap the walk.
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error))
        if (it->path().filename().string().find(".partial") != std::string::npos) found.push_back(it->path());
    return found;
}

// Pictures and indexes of a frame export in `folder`, other than `except`.
std::vector<fs::path> export_files(const fs::path& folder, const fs::path& except) {
    std::vector<fs::path> found;
    std::error_code error;
    // Looks at this folder alone. Where the fault kept the folder from existing, opening it sets
    // `error` and the result is an empty list, which is what the test expects there.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (it->path() != except && (name == "frames.csv" || name.ends_with(".png"))) found.push_back(it->path());
    }
    return found;
}

// GoogleTest finds this by its name and argument type and uses it to describe a row, for example
// "the recording x a named pipe nobody reads", instead of dumping the struct's bytes.
void PrintTo(const OutputFaultCase& c, std::ostream* out) { *out << c.output.name << " x " << c.fault.name; }

class OutputFaults : public ::testing::TestWithParam<OutputFaultCase> {};

// Sets up the fault, runs the command once, then checks how it ended, what it said and what it
// left, in that order.
TEST_P(OutputFaults, EndAsTheTableSays) {
    const OutputFaultCase& c = GetParam();
    const RunFolder dir;
    CommandOptions options;
    // Declared after `dir` and therefore destroyed before it, so that a mounted disk does not
    // outlast the folder it sits in.
    std::unique_ptr<testing_support::ScopedTmpfs> disk;
    const fs::path file = dir.path() / c.output.file(c.fault.folder);
    FaultSetup setup{dir, file, options, disk};
    if (const std::string skip = c.fault.make(setup); !skip.empty()) GTEST_SKIP() << skip;

    const CommandOutcome o = c.output.run(dir.path(), c.output.arguments(c.fault.folder), options);
    // Stops here, since the status and files of a run that was cut off would say nothing about the
    // fault.
    ASSERT_FALSE(o.timed_out) << "the run hung";
    EXPECT_EQ(o.signal, 0);
    EXPECT_EQ(o.status, c.status) << o.err;
    if (c.status == 1) {
        EXPECT_EQ(o.err, "");
        // This line from the show's ending proves that the program ran to its end, and did not
        // merely exit with the same status.
        EXPECT_NE(o.out.find("Not bad for 7 hours work ;)"), std::string::npos) << "the credits";
    } else {
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        EXPECT_EQ(o.err.rfind("drowsmere: ", 0), 0u) << o.err;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    }
    if (c.before_run) {
        EXPECT_EQ(o.out, "") << "the program never started";
    }

    EXPECT_EQ(slurp(dir.precious()), precious_text) << "the user's file is as it was";
    std::vector<fs::path> left_working = working_files(dir.path());
    // The link at the old working name contains .partial and was therefore found as well. It is
    // taken out only after checking that it is still a link.
    if (!setup.users_file.empty()) {
        EXPECT_TRUE(fs::is_symlink(setup.users_file)) << "the user's own file stays";
        std::erase(left_working, setup.users_file);
    }
    EXPECT_EQ(left_working, std::vector<fs::path>{}) << "no working file is left";
    switch (c.left) {
        case Left::output:
            // symlink_status does not follow links, so a link left at the name fails here even if
            // it leads to a regular file.
            EXPECT_EQ(fs::symlink_status(file).type(), fs::file_type::regular);
            // Writing into the existing file of the hard link row would leave a count of 2; a new
            // file put in its place has 1.
            EXPECT_EQ(fs::hard_link_count(file), 1u) << "a file of its own";
            EXPECT_TRUE(c.output.is_whole(file)) << file;
            break;
        case Left::untouched:
            ASSERT_NE(c.fault.still_there, nullptr);
            EXPECT_TRUE(c.fault.still_there(file, dir.precious())) << file;
            break;
        case Left::nothing: {
            std::error_code error;
            // Looks at the name without following it, so even a dangling link counts as something
            // left. A path that cannot be resolved, such as one through the loop, sets `error` and
            // counts as absent instead of throwing.
            EXPECT_FALSE(fs::exists(fs::symlink_status(file, error))) << file;
            break;
        }
    }
    if (c.status != 1) {
        // What the fault itself put at the output's name may be called frames.csv or end in .png,
        // so it is exempt when it is meant to stay. Otherwise the empty path matches no entry and
        // nothing is exempt.
        EXPECT_EQ(export_files(file.parent_path(), c.left == Left::untouched ? file : fs::path()), std::vector<fs::path>{})
            << "a run that failed leaves no pictures or index of its own";
    }
}

// Names each test after its row's id. GoogleTest needs these to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(EachOutput, OutputFaults, ::testing::ValuesIn(output_faults),
                         [](const auto& row) { return std::string(row.param.id); });

}  // namespace
