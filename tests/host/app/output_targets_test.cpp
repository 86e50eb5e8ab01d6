// Every writer of both commands, given an output name that stands for
// something other than a new file: a device, standard output ("-"), or the
// very file the run reads, by its own name or through a link.
//
// A device stays the device it was and a stream gets the format's bytes, for
// the formats that are written strictly forward; the others are refused in
// one line before anything runs. An output over the input is refused (status
// 2) before anything is read or written. Nothing else appears in the folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <map>

#include "support/command_run.h"
#include "support/gif_decoded.h"
#include "support/guest_run.h"
#include "support/output_device_node.h"
#include "support/sample_pictures.h"
#include "support/video_decoded.h"
#include "support/whole_outputs.h"

namespace {

namespace fs = std::filesystem;
using testing_support::CommandOutcome;
using testing_support::TempDir;

// --- the writers --------------------------------------------------------------

struct Writer {
    const char* id;
    const char* program;
    const char* input;  // the file the run reads, in its folder
    const char* file;   // the output's name when it is a file or a device node
    std::vector<std::string> (*arguments)(const std::string& output);
    int status;  // of a run that wrote its output
    // Empty: the format goes to a stream or a device. Otherwise what the one
    // line refusing it says.
    const char* refused_on_a_stream;
    // Empty when `written` (standard output, kept in a file) is a whole
    // output of the kind; otherwise what is wrong with it.
    std::string (*check_stream)(const TempDir& dir, const fs::path& written);
};

std::vector<std::string> recording(const std::string& output, const char* kind) {
    return {"--record", output, "--record-format", kind, "--key-at", "1"};
}

std::string whole_gif(const TempDir&, const fs::path& written) {
    return whole_outputs::is_whole_gif(written) ? "" : "not a whole GIF";
}

// The stream decodes, and to as many pictures as the same run recorded into a file.
std::string whole_video(const TempDir& dir, const fs::path& written, const char* kind, const char* codec) {
    const video_testing::DecodedVideo streamed = video_testing::decode_video(written);
    if (!streamed.error.empty()) return "the stream does not decode: " + streamed.error;
    if (streamed.codec != codec) return "the stream's codec is " + streamed.codec;
    const std::string file = std::string("reference.") + kind;
    const CommandOutcome reference = testing_support::run_command("drowsmere", dir.path(), recording(file, kind));
    if (reference.status != 1) return "the reference run failed: " + reference.err;
    const video_testing::DecodedVideo filed = video_testing::decode_video(dir.path() / file);
    fs::remove(dir.path() / file);
    if (streamed.pictures.size() < 2 || streamed.pictures.size() != filed.pictures.size())
        return std::to_string(streamed.pictures.size()) + " pictures streamed, " +
               std::to_string(filed.pictures.size()) + " in a file";
    return {};
}

// Byte for byte what the same conversion puts in a file.
std::string same_as_a_file(const TempDir& dir, const fs::path& written) {
    const CommandOutcome reference = testing_support::run_command("drowsmere-picture", dir.path(), {"in.png", "reference.pcx"});
    if (reference.status != 0) return "the reference run failed: " + reference.err;
    const bool same = testing_support::read_file(written) == testing_support::read_file(dir.path() / "reference.pcx");
    fs::remove(dir.path() / "reference.pcx");
    return same ? "" : "other bytes than the file's";
}

const Writer writers[] = {
    {"Picture", "drowsmere-picture", "in.png", "out.pcx",
     [](const std::string& o) -> std::vector<std::string> { return {"in.png", o}; }, 0, "", same_as_a_file},
    {"Gif", "drowsmere", "eye.dat", "show.gif", [](const std::string& o) { return recording(o, "gif"); }, 1, "",
     whole_gif},
    {"Matroska", "drowsmere", "eye.dat", "show.mkv", [](const std::string& o) { return recording(o, "mkv"); }, 1, "",
     [](const TempDir& d, const fs::path& w) { return whole_video(d, w, "mkv", "h264"); }},
    {"WebM", "drowsmere", "eye.dat", "show.webm", [](const std::string& o) { return recording(o, "webm"); }, 1, "",
     [](const TempDir& d, const fs::path& w) { return whole_video(d, w, "webm", "vp9"); }},
    {"Mp4", "drowsmere", "eye.dat", "show.mp4", [](const std::string& o) { return recording(o, "mp4"); }, 1,
     "MP4 needs a file it can go back in", nullptr},
    {"AnimatedPng", "drowsmere", "eye.dat", "show.png", [](const std::string& o) { return recording(o, "png"); }, 1,
     "an animated PNG needs a file it can go back in", nullptr},
    {"Frames", "drowsmere", "eye.dat", "frames",
     [](const std::string& o) -> std::vector<std::string> { return {"--frames", o}; }, 1, "--frames needs a folder",
     nullptr},
};

// --- the targets --------------------------------------------------------------

enum class Target { device, standard_output, input, symlink_to_input, hard_link_to_input };

const std::map<Target, const char*> target_ids = {
    {Target::device, "ToADevice"},
    {Target::standard_output, "ToStandardOutput"},
    {Target::input, "OverItsInput"},
    {Target::symlink_to_input, "ToASymlinkToItsInput"},
    {Target::hard_link_to_input, "ToAHardLinkToItsInput"},
};

// The folder's entries and what each is, to see that nothing came or went.
std::map<std::string, fs::file_type> listing(const fs::path& folder) {
    std::map<std::string, fs::file_type> found;
    for (const auto& entry : fs::directory_iterator(folder))
        found[entry.path().filename().string()] = entry.symlink_status().type();
    return found;
}

std::vector<std::uint8_t> input_bytes(const Writer& writer) {
    if (std::string(writer.input) == "in.png")
        return testing_support::png_bytes(testing_support::gradient_picture(64, 48));
    return testing_support::read_file(fs::path(DROWSMERE_ASSETS_DIR) / "eye.dat");
}

void expect_one_line(const CommandOutcome& o, const Writer& writer, const std::string& says) {
    EXPECT_EQ(o.status, 2) << o.err;
    EXPECT_EQ(o.out, "") << "nothing ran";
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_EQ(o.err.rfind(std::string(writer.program) + ": ", 0), 0u) << o.err;
    EXPECT_NE(o.err.find(says), std::string::npos) << o.err;
}

void PrintTo(const Writer& writer, std::ostream* out) { *out << writer.id; }
void PrintTo(Target target, std::ostream* out) { *out << target_ids.at(target); }

using TargetCase = std::tuple<Writer, Target>;

class OutputTargets : public ::testing::TestWithParam<TargetCase> {};

TEST_P(OutputTargets, AreWrittenThroughOrRefusedAndNothingElseIsTouched) {
    const auto& [writer, target] = GetParam();
    const TempDir dir;
    const std::vector<std::uint8_t> input = input_bytes(writer);
    dir.write(writer.input, input);
    const std::string extension = fs::path(writer.file).extension().string();
    std::string output;
    switch (target) {
        case Target::device:
            if (const std::string why = output_testing::make_null_device(dir.path() / writer.file); !why.empty())
                GTEST_SKIP() << why;
            output = writer.file;
            break;
        case Target::standard_output: output = "-"; break;
        case Target::input: output = writer.input; break;
        case Target::symlink_to_input:
            output = "link" + extension;
            fs::create_symlink(writer.input, dir.path() / output);
            break;
        case Target::hard_link_to_input:
            output = "hard" + extension;
            fs::create_hard_link(dir.path() / writer.input, dir.path() / output);
            break;
    }
    const auto before = listing(dir.path());

    const CommandOutcome o = testing_support::run_command(writer.program, dir.path(), writer.arguments(output));
    ASSERT_FALSE(o.timed_out);
    const bool over_input = target != Target::device && target != Target::standard_output;
    if (over_input) {
        expect_one_line(o, writer, "it is the input " + std::string(writer.input));
    } else if (*writer.refused_on_a_stream) {
        expect_one_line(o, writer, writer.refused_on_a_stream);
    } else {
        EXPECT_EQ(o.status, writer.status) << o.err;
        if (target == Target::standard_output) {
            const TempDir kept;
            const fs::path written = kept.write("written", std::vector<std::uint8_t>(o.out.begin(), o.out.end()));
            EXPECT_EQ(writer.check_stream(dir, written), "");
            if (std::string(writer.program) == "drowsmere") {
                EXPECT_NE(o.err.find("Not bad for 7 hours work ;)"), std::string::npos)
                    << "the program's own text goes to standard error: " << o.err;
            }
        } else {
            EXPECT_TRUE(output_testing::is_null_device(dir.path() / writer.file)) << "still the device it was";
        }
    }
    EXPECT_EQ(listing(dir.path()), before) << "nothing came or went";
    EXPECT_EQ(testing_support::read_file(dir.path() / writer.input), input) << "the input is as it was";
}

INSTANTIATE_TEST_SUITE_P(
    EachWriter, OutputTargets,
    ::testing::Combine(::testing::ValuesIn(writers),
                       ::testing::Values(Target::device, Target::standard_output, Target::input,
                                         Target::symlink_to_input, Target::hard_link_to_input)),
    [](const auto& row) {
        return std::string(std::get<0>(row.param).id) + target_ids.at(std::get<1>(row.param));
    });

}  // namespace
