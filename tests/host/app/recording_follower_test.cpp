// The files made beside a live display by the follower PC: they hold what a
// run on the virtual clock with the live run's key log holds, byte for byte,
// however the live keys and the follower's own speed interleave, after a
// rewind that changes the keys, and nothing at all when the live run stops.
#include "host/app/recording_follower.h"

#include <gtest/gtest.h>

#include "host/app/clip_gate.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>
#include <vector>

#include "host/app/run_program.h"
#include "host/base/front_end_error.h"
#include "pc/machine.h"
#include "pc/platform.h"
#include "run/run_to_end.h"
#include "support/fresh_guest.h"
#include "support/guest_run.h"
#include "toolkit/hardware.h"
#include "toolkit/keys.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

constexpr std::uint8_t space_scan = 0x39;

// A bar crossing the screen, one step a retrace, in the colour of the last
// key typed, wide while the space bar is held; 100 retraces. It looks at the
// keyboard only every eighth retrace, so that keys wait unseen in between.
int keyed_bar() {
    using namespace drowsmere;
    set_video_mode(0x13);
    std::uint8_t colour = 15;
    int width = 3;
    for (int step = 0; step < 100; ++step) {
        wait_retrace();
        if (step % 8 == 0) {
            while (key_waiting()) colour = static_cast<std::uint8_t>(read_key() & 0xFF);
            width = key_down(space_scan) ? 12 : 3;
        }
        for (int y = 50; y < 150; ++y)
            for (int x = 0; x < width; ++x) screen[y * 320 + (step * 3 + x) % 320] = colour;
    }
    return 1;
}

const drowsmere::ProgramInfo program{"follow-test", "1", nullptr, keyed_bar};

struct PlannedKey {
    std::uint64_t retrace;
    bool down;
    pc::Keystroke key;
    // Given at boot for its retrace, as --key-at and --keys-in give keys: it
    // reaches the log only once the program looks.
    bool scheduled = false;
};

// Stands for the window: hands its keys to the machine as the retraces
// come, taking its time over each if asked; stops the run at `stop_at`.
class KeyHands final : public pc::Display {
public:
    KeyHands(std::vector<PlannedKey> plan, std::chrono::microseconds per_retrace = {},
             std::optional<std::uint64_t> stop_at = std::nullopt)
        : plan_(std::move(plan)), per_retrace_(per_retrace), stop_at_(stop_at) {}
    void attached(pc::Machine& machine) override {
        machine_ = &machine;
        for (const PlannedKey& planned : plan_) {
            if (!planned.scheduled) continue;
            const pc::Time at = pc::timeline::retrace_start(planned.retrace);
            if (planned.down)
                machine.keyboard().schedule(at, planned.key);
            else
                machine.keyboard().schedule_release(at, planned.key.scan_code);
        }
    }
    void scan_out(const pc::ScanOut& frame) override {
        if (stop_at_ && frame.retrace == *stop_at_) {
            if (before_stop) before_stop();
            pc::request_stop(0);
        }
        for (const PlannedKey& planned : plan_) {
            if (planned.scheduled || planned.retrace != frame.retrace) continue;
            if (planned.down)
                machine_->keyboard().press(planned.key);
            else
                machine_->keyboard().release(planned.key.scan_code);
        }
        if (per_retrace_.count() > 0) std::this_thread::sleep_for(per_retrace_);
    }
    std::function<void()> before_stop;

private:
    std::vector<PlannedKey> plan_;
    std::chrono::microseconds per_retrace_;
    std::optional<std::uint64_t> stop_at_;
    pc::Machine* machine_ = nullptr;
};

// Stands for an encoder slower than the show.
class SlowOutput final : public pc::Display {
public:
    explicit SlowOutput(std::chrono::microseconds per_retrace) : per_retrace_(per_retrace) {}
    void scan_out(const pc::ScanOut&) override { std::this_thread::sleep_for(per_retrace_); }

private:
    std::chrono::microseconds per_retrace_;
};

const pc::Keystroke key_a{0x1E, 'a'}, key_b{0x30, 'b'}, key_c{0x2E, 'c'}, space{space_scan, ' '};

host::Options outputs_in(const fs::path& folder) {
    host::Options options;
    options.frames_dir = folder / "frames";
    options.record_file = folder / "run.gif";
    return options;
}

host::FollowedRun followed(const fs::path& folder, std::chrono::microseconds follower_per_retrace = {}) {
    host::FollowedRun run{program, outputs_in(folder), std::nullopt, {}};
    if (follower_per_retrace.count() > 0)
        run.extra_output = [follower_per_retrace] { return std::make_unique<SlowOutput>(follower_per_retrace); };
    return run;
}

// Runs the program on `machine` to its end or a stop; true when it ended.
bool run_live(pc::Machine& machine) {
    pc::Boot boot(machine);
    try {
        run::run_to_end(machine, program);
        return true;
    } catch (const pc::ProgramStopped&) {
        pc::clear_stop_request();
        return false;
    }
}

// What the virtual clock makes of the same keys, in a folder of its own.
void straight_run(const fs::path& folder, const pc::KeyLog& keys, host::Options options = {}, int status = 1) {
    testing_support::fresh_guest_state();
    options.frames_dir = outputs_in(folder).frames_dir;
    options.record_file = outputs_in(folder).record_file;
    ASSERT_EQ(host::run_program(program, options, keys), status);
}

std::map<std::string, std::vector<std::uint8_t>> files_in(const fs::path& folder) {
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = testing_support::read_file(entry.path());
    return files;
}

void expect_same_files(const fs::path& followed_folder, const fs::path& straight_folder) {
    const auto followed_files = files_in(followed_folder);
    const auto straight_files = files_in(straight_folder);
    ASSERT_TRUE(straight_files.contains("run.gif"));
    ASSERT_TRUE(straight_files.contains("frames/frames.csv"));
    EXPECT_EQ(followed_files.size(), straight_files.size());
    for (const auto& [name, bytes] : straight_files) {
        SCOPED_TRACE(name);
        const auto found = followed_files.find(name);
        ASSERT_NE(found, followed_files.end()) << "missing from the follower's files";
        EXPECT_TRUE(found->second == bytes) << "differs from the straight run's";
    }
}

// Waits (a while at most) until the follower says it has shown `retrace`.
bool follower_reaches(host::FollowerFeed& feed, std::uint64_t retrace) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (const auto reached = feed.follower_reached(); reached && *reached >= retrace) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

const std::vector<PlannedKey> typing = {
    {0, true, key_a, true},  // before the first picture
    {9, true, key_b},        {20, true, space},        {31, false, space},
    {32, true, key_c},       {33, true, key_a},        {50, true, key_b, true},
    {60, true, space, true}, {61, false, space, true}, {61, true, key_c}, {95, true, key_c},
};

TEST(RecordingFollower, ItsFilesAreThoseOfTheVirtualClockWithTheLiveKeys) {
    struct Case {
        const char* name;
        std::chrono::microseconds live_per_retrace;      // the follower waits for the keys
        std::chrono::microseconds follower_per_retrace;  // the follower falls behind
    };
    const Case cases[] = {
        {"the live run slower than the follower", std::chrono::microseconds(2000), {}},
        {"the follower slower than the live run", {}, std::chrono::microseconds(3000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path live_folder = dir.path() / "live", straight_folder = dir.path() / "straight";
        fs::create_directories(live_folder);
        pc::KeyLog keys;
        {
            auto feed = host::start_follower(followed(live_folder, c.follower_per_retrace));
            testing_support::fresh_guest_state();
            pc::Machine live;
            KeyHands hands(typing, c.live_per_retrace);
            live.attach(hands);
            live.attach(*feed);
            ASSERT_TRUE(run_live(live));
            keys = live.keyboard().log();
        }
        ASSERT_GE(keys.events.size(), typing.size() - 1) << "the keys reached the live machine";
        straight_run(straight_folder, keys);
        expect_same_files(live_folder, straight_folder);
    }
}

TEST(RecordingFollower, ARewindThatChangesTheKeysBeforeTheFollowerStartsItOver) {
    TempDir dir;
    const fs::path live_folder = dir.path() / "live", straight_folder = dir.path() / "straight";
    fs::create_directories(live_folder);
    auto feed = host::start_follower(followed(live_folder));
    // The first run goes to retrace 70, the follower well past retrace 40...
    {
        testing_support::fresh_guest_state();
        pc::Machine first;
        KeyHands hands(typing, {}, 70);
        hands.before_stop = [&] { EXPECT_TRUE(follower_reaches(*feed, 55)); };
        first.attach(hands);
        first.attach(*feed);
        ASSERT_FALSE(run_live(first));
    }
    // ...then the run is taken up again from the start, the same keys up to
    // retrace 40 and others after.
    std::vector<PlannedKey> retyped;
    for (const PlannedKey& planned : typing)
        if (planned.retrace < 40) retyped.push_back(planned);
    retyped.push_back({44, true, space});
    retyped.push_back({58, false, space});
    retyped.push_back({80, true, key_b});
    testing_support::fresh_guest_state();
    pc::Machine again;
    KeyHands hands(retyped);
    again.attach(hands);
    again.attach(*feed);
    ASSERT_TRUE(run_live(again));
    straight_run(straight_folder, again.keyboard().log());
    expect_same_files(live_folder, straight_folder);
}

TEST(RecordingFollower, AClipIsTheSameClipInTheFollower) {
    TempDir dir;
    const fs::path live_folder = dir.path() / "live", straight_folder = dir.path() / "straight";
    fs::create_directories(live_folder);
    host::FollowedRun run = followed(live_folder);
    run.options.start_retrace = 25;
    run.options.stop_retrace = 70;
    // As the process runs a clip: the outputs behind the clip's gate, the
    // stop at its end finishing them.
    std::vector<std::unique_ptr<pc::Display>> outputs;
    outputs.push_back(host::start_follower(run));
    testing_support::fresh_guest_state();
    pc::Machine live;
    KeyHands hands(typing);
    live.attach(hands);
    host::ClipGate clip(outputs, 25, 70);
    live.attach(clip);
    {
        pc::Boot boot(live);
        try {
            run::run_to_end(live, program);
            ADD_FAILURE() << "the clip's end did not stop the run";
        } catch (const pc::ProgramStopped& stopped) {
            ASSERT_TRUE(clip.reached_stop());
            ASSERT_EQ(stopped.status, 0);
            pc::clear_stop_request();
            for (pc::Display* display : live.displays()) display->finish(0);
        }
    }
    host::Options clipped;
    clipped.start_retrace = 25;
    clipped.stop_retrace = 70;
    straight_run(straight_folder, live.keyboard().log(), clipped, 0);
    expect_same_files(live_folder, straight_folder);
}

TEST(RecordingFollower, AStoppedRunLeavesNoFiles) {
    TempDir dir;
    auto feed = host::start_follower(followed(dir.path(), std::chrono::microseconds(1000)));
    testing_support::fresh_guest_state();
    pc::Machine live;
    KeyHands hands(typing, {}, 80);
    // The follower has pictures of its own by then.
    hands.before_stop = [&] { EXPECT_TRUE(follower_reaches(*feed, 20)); };
    live.attach(hands);
    live.attach(*feed);
    ASSERT_FALSE(run_live(live));
    feed->abandon();
    EXPECT_FALSE(fs::exists(dir.path() / "run.gif"));
    EXPECT_TRUE(files_in(dir.path()).empty()) << "no working file nor picture left";
}

// Stands for an output that fails half-way (a full disk).
class FailingOutput final : public pc::Display {
public:
    void scan_out(const pc::ScanOut& frame) override {
        if (frame.retrace == 30) throw host::FrontEndError("cannot write run.gif: No space left on device");
    }
};

TEST(RecordingFollower, AFailureInTheFollowerEndsTheLiveRunWithItsLine) {
    TempDir dir;
    host::FollowedRun run = followed(dir.path());
    run.extra_output = [] { return std::make_unique<FailingOutput>(); };
    auto feed = host::start_follower(run);
    testing_support::fresh_guest_state();
    pc::Machine live;
    KeyHands hands(typing, std::chrono::microseconds(500));
    live.attach(hands);
    live.attach(*feed);
    pc::Boot boot(live);
    try {
        run::run_to_end(live, program);
        ADD_FAILURE() << "the live run ended as if its files were written";
    } catch (const host::FrontEndError& error) {
        EXPECT_STREQ(error.what(), "cannot write run.gif: No space left on device");
    }
    feed->abandon();
    EXPECT_TRUE(files_in(dir.path()).empty()) << "no working file nor picture left";
}

int greeting_then_bar() {
    pc::dos_print("Hello from the guest\r\n");
    return keyed_bar();
}

TEST(RecordingFollower, SaysNothingOfTheProgramsOwn) {
    TempDir dir;
    host::FollowedRun run = followed(dir.path());
    run.program.entry = greeting_then_bar;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::string console;
    {
        auto feed = host::start_follower(run);
        testing_support::fresh_guest_state();
        pc::Machine live;
        live.set_console_sink([&](std::string_view text) { console += text; });
        live.attach(*feed);
        pc::Boot boot(live);
        run::run_to_end(live, run.program);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(console, "Hello from the guest\r\n") << "the live run's own";
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "run.gif"));
}

TEST(RecordingFollower, AnOutputThatCannotBeMadeFailsAtTheStartWithItsOwnLine) {
    TempDir dir;
    host::FollowedRun run = followed(dir.path() / "missing");
    run.options.frames_dir.reset();
    try {
        host::start_follower(run);
        ADD_FAILURE() << "a recording in a missing folder was started";
    } catch (const host::FrontEndError& error) {
        EXPECT_NE(std::string(error.what()).find("missing"), std::string::npos) << error.what();
    }
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
