// drowsmere-picture as a user runs it: a good picture becomes a complete
// file; anything it refuses or cannot write ends with one line on standard
// error, status 2 or 3, and no file at all.
#include <gtest/gtest.h>
#include <png.h>

#include <pty.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "picture/convert_picture.h"
#include "picture/input_file.h"
#include "support/command_run.h"
#include "support/guest_run.h"
#include "support/sample_pictures.h"

namespace picture = drowsmere::picture;

namespace {

namespace fs = std::filesystem;
using testing_support::CommandOutcome;
using testing_support::TempDir;

// Runs the program with dir as its folder, so the tests pass bare names such as "in.png" and can
// compare messages that repeat those names.
CommandOutcome convert(const fs::path& dir, const std::vector<std::string>& arguments,
                       const testing_support::CommandOptions& options = {}) {
    return testing_support::run_command("drowsmere-picture", dir, arguments, options);
}

// Lists files and folders alike, one level deep. A set makes the comparison independent of
// directory order, and any stray temporary file beside the output makes it fail.
std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

// For runs whose standard output must stay empty. The ASSERT inside ends this helper and not the
// calling test, so a caller goes on to its own checks after a failure here.
void expect_one_line(const CommandOutcome& outcome) {
    EXPECT_EQ(outcome.err.rfind("drowsmere-picture: ", 0), 0u) << outcome.err;
    // Needed before the newline check: on an empty string find gives npos and size() - 1 wraps to
    // the same value, so the two would compare equal and silence would pass as one line.
    ASSERT_FALSE(outcome.err.empty());
    // The first newline has to be the last character, which rules out both a second line and a
    // missing line end.
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
    EXPECT_TRUE(outcome.out.empty()) << outcome.out;
}

// Fills the picture from a fixed seed, so each run tests the same bytes; the first is (214013 +
// 2531011) >> 16 = 41. Noise hardly compresses, so the file stays large and a cut at its middle
// falls within the pixel data, well past the header. The unsigned state wraps on overflow, which
// is well defined.
std::vector<std::uint8_t> noisy_png() {
    picture::RgbImage image(400, 300);
    std::uint32_t state = 1;
    for (std::uint8_t& b : image.rgb) b = static_cast<std::uint8_t>((state = state * 214013 + 2531011) >> 16);
    return testing_support::png_bytes(image);
}

// Takes its argument by value, so the caller's bytes stay whole. The beginning is kept, so the
// file is still recognised by its signature and fails later, as a truncated one.
std::vector<std::uint8_t> first_half(std::vector<std::uint8_t> bytes) {
    bytes.resize(bytes.size() / 2);
    return bytes;
}

TEST(PictureCommand, ConvertsIntoACompleteFileAndLeavesNothingElse) {
    TempDir dir;
    const auto photo = picture::read_input_file(testing_support::test_photo("coffee.png"));
    dir.write("photo.png", photo);
    dir.write("eye.dat", {1, 2, 3});  // an older file, replaced whole
    // The tone is given, which is why standard error is expected to be empty below; without it the
    // converter would report its choice.
    const CommandOutcome outcome = convert(dir.path(), {"--tone", "sepia", "photo.png", "eye.dat"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"photo.png", "eye.dat"}));
    picture::ConvertOptions options;
    options.tone = picture::Tone::sepia;
    // The expected bytes come from the library called in this process with the same options, so
    // the command must add nothing of its own and the conversion must give the same result on
    // every run.
    EXPECT_EQ(testing_support::read_file(dir.path() / "eye.dat"),
              picture::encode_show_picture(picture::convert_picture(photo, options)));
}

// Without --tone the converter chooses and says so in one line; a tone asked
// for is used as it is, without a word.
TEST(PictureCommand, TheToneChosenForTheShowIsSaidAndAToneAskedForIsUsed) {
    // The left half is (200, 30, 30) and the right half (30, 130, 30): two strong hues of unequal
    // brightness.
    picture::RgbImage red_and_green(320, 240);  // colours whose brightening drifts (see the tone choice's tests)
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            std::uint8_t* p = red_and_green.at(x, y);
            p[0] = x < 160 ? 200 : 30;
            p[1] = x < 160 ? 30 : 130;
            p[2] = 30;
        }
    const auto drifting = testing_support::png_bytes(red_and_green);
    const auto gray = testing_support::png_bytes(testing_support::flat_picture(320, 240, 128, 128, 128));
    // Builds the expected file for a tone named outright. The cases compare the command's
    // automatic choice with this, so a wrong choice shows in the bytes as well as in the message.
    const auto converted = [](const std::vector<std::uint8_t>& file, picture::Tone tone, picture::Target target) {
        picture::ConvertOptions options;
        options.tone = tone;
        options.target = target;
        return picture::encode_show_picture(picture::convert_picture(file, options));
    };
    using picture::Target;
    using picture::Tone;
    struct Case {
        std::string name;
        std::vector<std::uint8_t> file;
        std::vector<std::string> options;
        std::vector<std::uint8_t> want;
        std::string says;  // the start of the line after "drowsmere-picture: out.pcx: "; none: nothing said
    };
    // The first and third cases share one picture: left alone it becomes Tone::own, while an
    // explicit colour is obeyed without a message. The last shows that --for any keeps colour and
    // says nothing even though no tone was given.
    const Case cases[] = {
        {"drifting", drifting, {}, converted(drifting, Tone::own, Target::show),
         "in tone own: in colour its hues would drift"},
        {"gray", gray, {}, converted(gray, Tone::colour, Target::show), "in colour: its hues drift 0.0 "},
        {"drifting_in_colour", drifting, {"--tone", "colour"}, converted(drifting, Tone::colour, Target::show), ""},
        {"drifting_for_any", drifting, {"--for", "any"}, converted(drifting, Tone::colour, Target::any), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so an out.pcx from the case before can't satisfy the
        // comparison.
        TempDir dir;
        dir.write("in.png", c.file);
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"in.png", "out.pcx"});
        const CommandOutcome outcome = convert(dir.path(), arguments);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(testing_support::read_file(dir.path() / "out.pcx"), c.want);
        if (c.says.empty()) {
            EXPECT_EQ(outcome.err, "");
        } else {
            expect_one_line(outcome);
            // Just the start of the line is compared; whatever follows the stated reason may
            // change without breaking the test.
            EXPECT_EQ(outcome.err.rfind("drowsmere-picture: out.pcx: " + c.says, 0), 0u) << outcome.err;
        }
    }
}

TEST(PictureCommand, RefusedInputsSayWhyAndWriteNothing) {
    // Four bytes for each of the 64 x 48 pixels, 12288 in all, as TJPF_CMYK expects.
    const std::vector<std::uint8_t> cmyk(64 * 48 * 4, 100);
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        std::string says;
    };
    // The message must name the actual cause, so each kind of damage has its own text. For the two
    // giants it must repeat the dimensions: 100000 x 100000 pixels would take 30 GB as RGB.
    const Case cases[] = {
        {"text", {'h', 'e', 'l', 'l', 'o', '\n'}, "not a PNG or JPEG"},
        {"empty", {}, "empty"},
        {"truncated_png", first_half(noisy_png()), "truncated PNG"},
        {"truncated_jpeg", first_half(testing_support::jpeg_bytes(testing_support::gradient_picture(400, 300))),
         "truncated JPEG"},
        {"png_signature_only", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, "truncated PNG"},
        {"cmyk_jpeg", testing_support::jpeg_bytes(64, 48, TJPF_CMYK, TJSAMP_444, cmyk.data()), "CMYK"},
        {"giant_png", testing_support::png_claiming(100000, 100000), "100000 x 100000"},
        {"giant_jpeg", testing_support::jpeg_claiming(60000, 60000), "60000 x 60000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.write("in", c.bytes);
        // The input has no file extension, so its format has to be found from its contents.
        const CommandOutcome outcome = convert(dir.path(), {"in", "out.pcx"});
        EXPECT_EQ(outcome.status, 2);
        expect_one_line(outcome);
        EXPECT_NE(outcome.err.find(c.says), std::string::npos) << outcome.err;
        EXPECT_NE(outcome.err.find("in: "), std::string::npos) << "names the input: " << outcome.err;
        // The folder holds the input alone: a refusal leaves neither an output nor a partial one.
        EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"in"});
    }
}

// A missing file and a folder both count as bad input, status 2, and not as the status 3 kept for
// outputs that can't be written.
TEST(PictureCommand, AnInputThatIsNoFileIsBadInput) {
    TempDir dir;
    fs::create_directory(dir.path() / "folder");
    for (const std::string input : {"missing.png", "folder"}) {
        SCOPED_TRACE(input);
        const CommandOutcome outcome = convert(dir.path(), {input, "out.pcx"});
        EXPECT_EQ(outcome.status, 2);
        expect_one_line(outcome);
        EXPECT_FALSE(fs::exists(dir.path() / "out.pcx"));
    }
}

TEST(PictureCommand, AnOutputThatCannotBeWrittenIsStatusThree) {
    TempDir dir;
    dir.write("in.png", testing_support::png_bytes(testing_support::gradient_picture(64, 48)));
    fs::create_directory(dir.path() / "taken");
    // The first output lies in a folder that doesn't exist, the second is itself a folder. The
    // input is good in both, so the failure can come from the output alone.
    for (const std::string output : {"no/such/folder/out.pcx", "taken"}) {
        SCOPED_TRACE(output);
        const CommandOutcome outcome = convert(dir.path(), {"in.png", output});
        EXPECT_EQ(outcome.status, 3);
        expect_one_line(outcome);
        EXPECT_NE(outcome.err.find("cannot write"), std::string::npos) << outcome.err;
    }
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"in.png", "taken"}));
    // Checked separately because names_in doesn't look inside folders, and a file put into "taken"
    // would otherwise go unnoticed.
    EXPECT_TRUE(fs::is_empty(dir.path() / "taken"));

    // Making a device node takes privileges, so this part runs as root and is passed over where
    // mknod is refused, as in some containers.
    if (::geteuid() == 0 && ::mknod((dir.path() / "gone.pcx").c_str(), S_IFCHR | 0666, ::makedev(0, 0)) == 0) {
        // A device no driver serves cannot be opened: said as any output is, and left.
        const CommandOutcome outcome = convert(dir.path(), {"in.png", "gone.pcx"});
        EXPECT_EQ(outcome.status, 3);
        expect_one_line(outcome);
        EXPECT_NE(outcome.err.find("cannot write gone.pcx: No such device or address"), std::string::npos) << outcome.err;
        // The node must still be a device: an output renamed over it would have left a regular
        // file in its place.
        EXPECT_EQ(fs::status(dir.path() / "gone.pcx").type(), fs::file_type::character);
        fs::remove(dir.path() / "gone.pcx");
    }

    // GTEST_SKIP returns from the test, so everything that doesn't depend on permissions has to
    // stand above this line.
    if (!testing_support::permissions_can_be_enforced()) GTEST_SKIP() << "file permissions are not enforced here";
    fs::create_directory(dir.path() / "locked");
    // Read and execute without write: the folder can be listed and entered, but no file can be
    // created in it.
    fs::permissions(dir.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    testing_support::CommandOptions as_a_user;
    // Root ignores the write bit, so without this the command would succeed when the tests run as
    // root.
    as_a_user.without_permission_override = true;
    const CommandOutcome outcome = convert(dir.path(), {"in.png", "locked/out.pcx"}, as_a_user);
    // Restored straight after the run and before the checks, so the folder doesn't stay locked
    // whatever they find.
    fs::permissions(dir.path() / "locked", fs::perms::owner_all);
    EXPECT_EQ(outcome.status, 3);
    expect_one_line(outcome);
    EXPECT_TRUE(fs::is_empty(dir.path() / "locked"));
}

// Standard output that is a terminal gets no picture's bytes: the terminal
// (a pseudo-terminal of the test's, never the one the tests run in) shows the
// one line only.
TEST(PictureCommand, APictureIsNotPouredOntoATerminal) {
    TempDir dir;
    dir.write("in.png", testing_support::png_bytes(testing_support::gradient_picture(64, 48)));
    // Worked out before the fork, leaving the child little to do but change folder and exec. The
    // path has to hold after the chdir as well.
    const std::string binary = testing_support::program_path("drowsmere-picture").string();
    int terminal = -1;
    // The child gets the pseudo-terminal as its standard input, output and error; the parent reads
    // what appears on it through terminal.
    const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // A failed chdir or exec ends with 126 or 127, which can't be mistaken for the expected 2.
        // _exit keeps the child from running the test program's exit handlers or flushing its
        // copied buffers.
        if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
        ::execl(binary.c_str(), binary.c_str(), "in.png", "-", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::string screen;
    char buffer[4096];
    // Reads until the child's side is closed, which Linux reports as an error rather than as end
    // of file, so zero and negative both end the loop. It comes before waitpid because a child
    // blocked on a full terminal buffer would never exit.
    for (ssize_t got; (got = ::read(terminal, buffer, sizeof buffer)) > 0;) screen.append(buffer, static_cast<std::size_t>(got));
    ::close(terminal);
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    // A child killed by a signal has no exit status and gives -1, which fails the comparison.
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2);
    // The terminal turns the program's "\n" into "\r\n". Comparing the whole screen also proves
    // that no picture bytes came before or after the line.
    EXPECT_EQ(screen, "drowsmere-picture: standard output is a terminal; send it to a file or a pipe\r\n");
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"in.png"});
}

TEST(PictureCommand, ExactTakesOnlyAPalettePngOfTheScreensSize) {
    TempDir dir;
    dir.write("photo.png", testing_support::png_bytes(testing_support::gradient_picture(320, 200)));
    // Every pixel uses index 1, so the picture is entirely the second of the two palette entries.
    std::vector<std::uint8_t> indexes(160 * 100, 1);
    const std::uint8_t colours[] = {0, 0, 0, 255, 128, 4};
    dir.write("small.png", testing_support::png_bytes(160, 100, PNG_FORMAT_RGB_COLORMAP, indexes.data(), colours, 2));
    indexes.assign(320 * 200, 1);
    dir.write("art.png", testing_support::png_bytes(320, 200, PNG_FORMAT_RGB_COLORMAP, indexes.data(), colours, 2));
    // Each input breaks one condition: photo.png has the right size but isn't stored with a
    // palette, and small.png has a palette but measures 160 x 100.
    for (const std::string input : {"photo.png", "small.png"}) {
        SCOPED_TRACE(input);
        const CommandOutcome outcome = convert(dir.path(), {"--exact", input, "out.pcx"});
        EXPECT_EQ(outcome.status, 2);
        expect_one_line(outcome);
        EXPECT_NE(outcome.err.find("--exact"), std::string::npos) << outcome.err;
    }
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"photo.png", "small.png", "art.png"}));

    const CommandOutcome done = convert(dir.path(), {"--exact", "art.png", "art.pcx"});
    ASSERT_EQ(done.status, 0) << done.err;
    // Every pixel is index 1 and entry 1 is (255, 128, 4) >> 2; the file
    // stores the 6-bit value with its top bits repeated below, as the
    // toolkit's reader expects.
    const std::vector<std::uint8_t> pcx = testing_support::read_file(dir.path() / "art.pcx");
    // Asserted because the subtraction below would wrap on a shorter file. A PCX palette is 256
    // entries of 3 bytes, 768 in all, at the very end of the file and preceded by a marker byte.
    ASSERT_GE(pcx.size(), 769u);
    // Entry 0 takes the first three palette bytes, so entry 1 begins at offset 3.
    const std::size_t entry_one = pcx.size() - 768 + 3;
    // Shifting drops the two repeated bits again. For green, 128 >> 2 is 32, stored as 32 * 4 +
    // (32 >> 4) = 130, and 130 >> 2 is 32 once more.
    EXPECT_EQ(pcx[entry_one] >> 2, 63);
    EXPECT_EQ(pcx[entry_one + 1] >> 2, 32);
    EXPECT_EQ(pcx[entry_one + 2] >> 2, 1);
}

TEST(PictureCommand, CommandLine) {
    TempDir dir;
    dir.write("in.png", testing_support::png_bytes(testing_support::gradient_picture(64, 48)));
    // Covers wrong file counts, missing or unknown values, values given to switches that take
    // none, and options that exclude each other. --exact is tried both before and after the option
    // it clashes with.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"in.png"},
        {"in.png", "a.pcx", "b.pcx"},
        {"--fit", "stretch", "in.png", "out.pcx"},
        {"--fit"},
        {"--tone=purple", "in.png", "out.pcx"},
        {"--no-dither=1", "in.png", "out.pcx"},
        {"--colours", "16", "in.png", "out.pcx"},
        {"--for", "all", "in.png", "out.pcx"},
        {"--for"},
        {"--exact=yes", "in.png", "out.pcx"},
        {"--exact", "--for", "show", "in.png", "out.pcx"},
        {"--exact", "--fit", "pad", "in.png", "out.pcx"},
        {"--no-dither", "--exact", "in.png", "out.pcx"},
        {"--exact", "--tone", "gray", "in.png", "out.pcx"},
        {"--focus", "middle", "in.png", "out.pcx"},
        {"--focus"},
        {"--focus", "top", "--fit", "pad", "in.png", "out.pcx"},
        {"--fit=pad", "--focus=bottom", "in.png", "out.pcx"},
        {"--exact", "--focus", "top", "in.png", "out.pcx"},
    };
    for (const auto& arguments : bad) {
        // The trace shows the first argument alone, so cases that begin alike share a label. The
        // empty case needs its own text because front() on an empty vector is undefined.
        SCOPED_TRACE(arguments.empty() ? "(none)" : arguments.front());
        const CommandOutcome outcome = convert(dir.path(), arguments);
        EXPECT_EQ(outcome.status, 2);
        expect_one_line(outcome);
    }
    // Checked once after the loop: a file written by any of the refused command lines would still
    // be here.
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"in.png"});

    const CommandOutcome help = convert(dir.path(), {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: drowsmere-picture", 0), 0u);
    const CommandOutcome version = convert(dir.path(), {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "drowsmere-picture " DROWSMERE_PROJECT_VERSION "\n");

    // Both "--fit=pad" and "--fit crop" forms are accepted, "grey" is a valid tone, and "--" ends
    // the options. The first entry spells out its type so that the loop can deduce what the list
    // holds.
    for (const std::vector<std::string>& good : {std::vector<std::string>{"--fit=pad", "--no-dither", "in.png", "a.pcx"},
                                                 {"--tone", "grey", "--dither", "--", "in.png", "b.pcx"},
                                                 {"--for=any", "--tone", "sepia", "in.png", "c.pcx"},
                                                 {"--for", "show", "in.png", "d.pcx"},
                                                 {"--focus", "top", "in.png", "e.pcx"},
                                                 {"--fit", "crop", "--focus=center", "in.png", "f.pcx"}}) {
        const CommandOutcome outcome = convert(dir.path(), good);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
    }
    // Each good command line writes a different name, so this one comparison shows that all six
    // produced a file.
    EXPECT_EQ(names_in(dir.path()),
              (std::set<std::string>{"in.png", "a.pcx", "b.pcx", "c.pcx", "d.pcx", "e.pcx", "f.pcx"}));

    // Which option clashes with which is said, whichever comes first.
    const std::vector<std::vector<std::string>> clashes = {{"--focus", "top", "--fit", "pad", "in.png", "x.pcx"},
                                                           {"--fit", "pad", "--focus", "top", "in.png", "x.pcx"}};
    // Both orders must give the identical message, so the text can't depend on which option was
    // read last.
    for (const std::vector<std::string>& clash : clashes) {
        const CommandOutcome outcome = convert(dir.path(), clash);
        EXPECT_EQ(outcome.err, "drowsmere-picture: --focus chooses the part --fit crop keeps; --fit pad keeps the whole "
                               "picture (see --help)\n");
    }
}

}  // namespace
