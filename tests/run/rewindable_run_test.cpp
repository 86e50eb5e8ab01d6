// Going back in a run: the program is booted again on a fresh machine and
// played up to the retrace sought with the run's keys. What it shows from
// there is what the run straight through showed at those retraces.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "pc/guest_globals.h"
#include "run/rewind_probe.h"
#include "run/rewindable_run.h"

namespace {

using Picture = std::vector<std::uint8_t>;

const drowsmere::ProgramInfo probe{"rewind-probe", "1", "Rewind probe", rewind_probe::main};

// Keeps every scan-out, and asks once, at retrace `ask_at`, to go back to `back_to`.
class GoingBack final : public pc::Display {
public:
    GoingBack(std::uint64_t ask_at, std::uint64_t back_to) : ask_at_(ask_at), back_to_(back_to) {}
    void attached(pc::Machine& machine) override {
        machine_ = &machine;
        ++attached_;
    }
    void scan_out(const pc::ScanOut& frame) override {
        frames.emplace_back(frame.retrace, Picture(frame.memory.begin(), frame.memory.end()));
        if (!asked_ && frame.retrace == ask_at_) {
            asked_ = true;
            machine_->request_rewind(back_to_);
        }
    }
    std::vector<std::pair<std::uint64_t, Picture>> frames;
    int attached_ = 0;

private:
    std::uint64_t ask_at_, back_to_;
    bool asked_ = false;
    pc::Machine* machine_ = nullptr;
};

struct Outcome {
    int status = -1;
    std::string console;
    std::vector<std::pair<std::uint64_t, Picture>> frames;
    int attached = 0;
    std::uint64_t rewinds = 0;
};

// The probe's run on the virtual clock with `keys`, going back once as asked
// (never, when `ask_at` is past its end).
Outcome run_probe(const pc::KeyLog& keys, std::uint64_t ask_at = ~0ull, std::uint64_t back_to = 0) {
    pc::reload_guest_globals();
    Outcome outcome;
    GoingBack display(ask_at, back_to);
    run::RewindableRunSetup setup;
    setup.prepare = [&](pc::Machine& machine) {
        machine.set_console_sink([&](std::string_view text) { outcome.console += text; });
    };
    setup.displays = {&display};
    setup.keys = keys;
    run::RewindableRun run(std::move(setup));
    outcome.status = run.run(probe);
    outcome.frames = display.frames;
    outcome.attached = display.attached_;
    outcome.rewinds = run.rewinds();
    return outcome;
}

pc::KeyLog space_held(std::uint64_t from, std::uint64_t to) {
    pc::KeyLog keys;
    keys.events = {{from, true, 0x39, 0x20}, {to, false, 0x39, 0}};
    return keys;
}

TEST(GoingBackInARun, ThePicturesFromTheRetraceSoughtAreTheStraightRunsAndTheGlobalsAreBack) {
    const struct {
        std::uint64_t ask_at, back_to, first_shown;
    } cases[] = {
        {60, 25, 25},  // into the middle
        {99, 1, 1},    // from near the end to the first picture
        {30, 0, 1},    // the start is the first picture
        {50, 49, 49},  // one retrace
        {40, 41, 41},  // asked for a later one, it plays up to it all the same
    };
    for (const pc::KeyLog& keys : {pc::KeyLog{}, space_held(20, 45)}) {
        const Outcome straight = run_probe(keys);
        ASSERT_EQ(straight.status, rewind_probe::frames);
        std::map<std::uint64_t, Picture> straight_at;
        for (const auto& [retrace, picture] : straight.frames) straight_at[retrace] = picture;

        for (const auto& c : cases) {
            SCOPED_TRACE("back from " + std::to_string(c.ask_at) + " to " + std::to_string(c.back_to) +
                         (keys.events.empty() ? "" : " with the space bar held"));
            const Outcome again = run_probe(keys, c.ask_at, c.back_to);
            EXPECT_EQ(again.rewinds, 1u);
            EXPECT_EQ(again.attached, 2) << "attached again to the new machine";
            EXPECT_EQ(again.status, straight.status) << "the program's globals were not put back";
            EXPECT_EQ(again.console, straight.console) << "printed again, or not at all";
            // Up to the request, then from the retrace sought on.
            std::size_t turn = 0;
            while (turn < again.frames.size() && again.frames[turn].first != c.ask_at) ++turn;
            ASSERT_LT(turn + 1, again.frames.size());
            EXPECT_EQ(again.frames[turn + 1].first, c.first_shown);
            for (std::size_t i = turn + 1; i < again.frames.size(); ++i) {
                const auto& [retrace, picture] = again.frames[i];
                ASSERT_TRUE(straight_at.count(retrace)) << retrace;
                EXPECT_TRUE(picture == straight_at[retrace]) << "retrace " << retrace;
                if (i > turn + 1) {
                    EXPECT_EQ(retrace, again.frames[i - 1].first + 1);
                }
            }
            EXPECT_EQ(again.frames.back().first, straight.frames.back().first);
        }
    }
}

// Pauses at the first picture, steps on to retrace 20 as a paused window's
// keys do, goes back to 8, and stops the run once it holds there.
class PausedViewer final : public pc::LiveDisplay {
public:
    void attached(pc::Machine& machine) override { machine_ = &machine; }
    void scan_out(const pc::ScanOut& frame) override {
        frames.emplace_back(frame.retrace, Picture(frame.memory.begin(), frame.memory.end()));
        if (frame.retrace == 1 && !machine_->real_clock()->held()) {
            machine_->real_clock()->hold();
            machine_->real_clock()->advance_held_to(pc::timeline::retrace_start(20));
        }
    }
    void idle_until(std::chrono::steady_clock::time_point deadline) override {
        // Up to the first picture the show runs on the real clock.
        if (!machine_->real_clock()->held()) return std::this_thread::sleep_until(deadline);
        held_at.push_back({machine_->retraces_shown(), machine_->real_clock()->held()});
        if (held_at.size() == 1)
            machine_->request_rewind(8);
        else
            pc::request_stop(0);
    }
    std::vector<std::pair<std::uint64_t, Picture>> frames;
    std::vector<std::pair<std::uint64_t, bool>> held_at;

private:
    pc::Machine* machine_ = nullptr;
};

TEST(GoingBackInARun, OnTheRealClockTheRunHoldsAtTheRetraceSoughtShowingOnlyItsPicture) {
    const Outcome straight = run_probe({});
    std::map<std::uint64_t, Picture> straight_at(straight.frames.begin(), straight.frames.end());

    pc::reload_guest_globals();
    const pc::StopRequestScope stop_scope;
    PausedViewer viewer;
    run::RewindableRunSetup setup;
    setup.config.real_time = true;
    setup.prepare = [&](pc::Machine& machine) {
        machine.set_console_sink([](std::string_view) {});
        machine.set_live_display(&viewer);
    };
    setup.displays = {&viewer};
    run::RewindableRun run(std::move(setup));
    EXPECT_THROW(run.run(probe), pc::ProgramStopped);

    const std::vector<std::pair<std::uint64_t, bool>> expected_holds = {{20, true}, {8, true}};
    EXPECT_EQ(viewer.held_at, expected_holds);
    ASSERT_EQ(viewer.frames.size(), 21u) << "retraces 1 to 20, then 8 alone";
    EXPECT_EQ(viewer.frames[19].first, 20u);
    EXPECT_EQ(viewer.frames[20].first, 8u);
    for (const auto& [retrace, picture] : viewer.frames) EXPECT_TRUE(picture == straight_at[retrace]) << retrace;
}

}  // namespace
