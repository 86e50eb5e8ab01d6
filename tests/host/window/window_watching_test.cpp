// Watching the show like a monitor, on a virtual X desktop of the test's own:
// pause and step, the sharp picture, the credits that stay, and the ways a
// desktop can go away or get in the way.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/base/exit_status.h"
#include "window_desktop.h"

namespace {

using namespace window_testing;
using namespace std::chrono_literals;

// The frame export of a whole show on the virtual clock: retrace -> file,
// for the pictures that changed.
struct Export {
    // Each entry pairs a retrace number with the file name of the picture that appeared at it.
    // Entries must stand in rising retrace order: at() takes the last match, and callers use
    // frames.back() as the show's last picture.
    std::vector<std::pair<std::uint64_t, std::string>> frames;
    // The picture on screen at `retrace`: the last one that changed at or before it.
    std::string at(std::uint64_t retrace) const {
        // Later matches overwrite earlier ones, so the last entry not past `retrace` wins. With
        // entries at 1, 5 and 9, retrace 7 gives the file of 5; a retrace before the first entry
        // gives an empty name.
        std::string file;
        for (const auto& [number, name] : frames)
            if (number <= retrace) file = name;
        return file;
    }
};

// Tests run the program against the fixture's desktop and read it back through three channels: the
// window's title for the paused retrace, the pacing log for every retrace that arrived, and
// photographs of the window to hold against an export of the same show.
class WatchingTheWindow : public DesktopFixture {
protected:
    // Runs the show to its end into the "frames" folder, where exported() later reads the
    // pictures. A run that does not end with the show's own status 1 gives an empty Export, so
    // callers assert that frames is not empty before using it.
    Export export_show(const std::vector<std::string>& arguments = {}) const {
        std::vector<std::string> all = {"--frames", "frames"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        Export result;
        if (testing_support::run_command("drowsmere", folder_.path(), all, on_desktop()).status != 1) return result;
        const auto rows = testing_support::read_csv(folder_.path() / "frames" / "frames.csv");
        // Row 0 holds the column names and is skipped. The file has the name first and the retrace
        // second; they are swapped here so that the retrace leads the pair.
        for (std::size_t i = 1; i < rows.size(); ++i) result.frames.emplace_back(std::stoull(rows[i][1]), rows[i][0]);
        return result;
    }

    // Reads from the folder export_show() filled, so that must have run first in the same test.
    // The result may be empty and has to be checked before it is dereferenced.
    std::optional<Picture> exported(const std::string& name) const { return read_png(folder_.path() / "frames" / name); }

    // Starts the show (or the program titled `named`) in the window and
    // pauses it once `retraces` have reached it.
    unsigned long start_and_pause(RunningCommand& shown, std::size_t retraces, const std::string& named = "Drowsmere") const {
        // EXPECT and not ASSERT, here and below: gtest's ASSERT macros return without a value,
        // which a function returning a window id cannot do. The failure is recorded and 0 is
        // returned if there is not exactly one window, so callers stop on a zero id.
        EXPECT_TRUE(wait_for_log(shown, log(), [&](const std::vector<Retrace>& l) { return l.size() >= retraces; }))
            << shown.err_so_far();
        const auto windows = windows_named(named);
        if (windows.size() != 1) {
            ADD_FAILURE() << windows.size() << " windows";
            return 0;
        }
        // The show runs on between the log reaching `retraces` and this key taking effect, so the
        // retrace paused at may be a later one. Callers read the real number from the title and do
        // not assume `retraces`.
        press(windows[0], "Pause");
        const std::string title = wait_for_title(shown, windows[0], [](const std::string& t) { return paused_retrace(t).has_value(); });
        EXPECT_TRUE(paused_retrace(title)) << title;
        return windows[0];
    }

    // The end line tells that the program itself has finished, while its window may still be open:
    // the tests use it to act in the time between the two.
    bool has_end_line() const { return read_whole_pacing_log(log()).end.has_value(); }
};

TEST_F(WatchingTheWindow, PauseHoldsThePictureAndTheClockAndTheShowGoesOnAfterIt) {
    RunningCommand shown("drowsmere", folder_.path(), {"--pacing-log", log().string()}, on_desktop());
    const unsigned long window = start_and_pause(shown, 40);
    ASSERT_NE(window, 0u);
    const auto paused_at = std::chrono::steady_clock::now();
    const std::uint64_t retrace = *paused_retrace(title_of(window));
    EXPECT_NE(title_of(window).find("(0:"), std::string::npos) << title_of(window);

    const auto first = photograph(window);
    // Counted once the title says paused, so it serves twice: as the number that must not grow
    // during the pause, and as the index of the first line written after it. A running show would
    // add about 70 lines in the second slept below.
    const std::size_t lines = read_pacing_log(log()).size();
    std::this_thread::sleep_for(1s);
    const auto second = photograph(window);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->pixels == second->pixels) << "the picture is held";
    const auto log_now = read_pacing_log(log());
    EXPECT_EQ(log_now.size(), lines) << "no retrace while paused";
    ASSERT_FALSE(log_now.empty());
    // Ties the two sources together: the last retrace logged before the hold is the very one the
    // title gives, so nothing was shown after the title was set.
    EXPECT_EQ(log_now.back().number, retrace) << "the title names the retrace on screen";
    EXPECT_EQ(paused_retrace(title_of(window)), retrace);

    press(window, "Pause");
    const double paused_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - paused_at).count();
    EXPECT_EQ(wait_for_title(shown, window, [](const std::string& t) { return !paused_retrace(t); }),
              "Drowsmere (F11 full screen \u00b7 F12 screenshot \u00b7 Pause)");
    // Waiting for more than five further lines makes sure that going_on[lines], the first line
    // after the pause, exists before it is read.
    ASSERT_TRUE(wait_for_log(shown, log(), [&](const std::vector<Retrace>& l) { return l.size() > lines + 5; }));
    const auto going_on = read_pacing_log(log());
    EXPECT_EQ(going_on[lines].number, retrace + 1) << "it goes on from the same retrace";

    // A key ends the show; the log holds the show's times, and the wall clock
    // ran one pause longer than they did.
    press(window, "space");
    ASSERT_TRUE(wait_for_log(shown, log(), [&](const std::vector<Retrace>&) { return has_end_line(); }));
    const PacingLog whole = read_whole_pacing_log(log());
    for (const Retrace& r : whole.retraces)
        ASSERT_LT(std::abs(r.arrival_ms - r.ideal_ms), 200.0) << "retrace " << r.number << " arrives in show time";
    // Both spans run from the first retrace to the end line, one by the wall clock and one in show
    // time, so their differing zero points cancel and only the time spent paused is left. A wall
    // span of 3500 ms against 2300 ms of show means a pause of 1200 ms.
    const double wall_ms = whole.end->unix_ms - whole.retraces.front().unix_ms;
    const double show_ms = whole.end->arrival_ms - whole.retraces.front().arrival_ms;
    // The pause as the test saw it includes the time xdotool took: a little
    // longer than the program's.
    EXPECT_NEAR(wall_ms - show_ms, paused_ms, 300.0);
    // The first space ended the program and the window stayed open on its end message; this second
    // one closes the window, and only then can wait() return the program's status.
    press(window, "space");
    EXPECT_EQ(shown.wait().status, 1);
}

TEST_F(WatchingTheWindow, F10WhilePausedMovesTheShowOnByExactlyOneRetrace) {
    // The reference comes from a separate run before the window opens. Comparing the two works
    // only because the show gives the same picture at the same retrace on every run, whether
    // exported or watched.
    const Export reference = export_show();
    ASSERT_FALSE(reference.frames.empty());
    RunningCommand shown("drowsmere", folder_.path(),
                         {"--scaling", "nearest", "--scale", "2", "--pacing-log", log().string()}, on_desktop());
    const unsigned long window = start_and_pause(shown, 60);
    ASSERT_NE(window, 0u);
    const std::uint64_t paused_at = *paused_retrace(title_of(window));
    for (std::uint64_t step = 1; step <= 3; ++step) {
        press(window, "F10");
        // Each step waits for its own title before the next press, so one press is matched with
        // one retrace. A press that moved the show by two would never match, and the assertion
        // after the wait reports it.
        const std::string title = wait_for_title(shown, window, [&](const std::string& t) {
            return paused_retrace(t) == paused_at + step;
        });
        ASSERT_EQ(paused_retrace(title), paused_at + step) << title;
        // Still there, and no further: the next retrace waits for the next step.
        std::this_thread::sleep_for(200ms);
        // In the 200 ms just slept a running show would have logged about 14 more retraces, so an
        // unchanged last number proves that the step stopped again.
        const auto log_now = read_pacing_log(log());
        ASSERT_FALSE(log_now.empty());
        EXPECT_EQ(log_now.back().number, paused_at + step);
        const auto screenshot = photograph(window);
        const auto expected = exported(reference.at(paused_at + step));
        ASSERT_TRUE(screenshot && expected);
        // Nearest scaling at 640x480 lets the exported picture predict each window pixel exactly.
        // The corner is left out because the paused window lays its hint over the picture there.
        EXPECT_EQ(mismatches(*screenshot, *expected, {0, 0, 640, 480}, hint_corner(640, 480)), "")
            << "retrace " << paused_at + step;
    }
    shown.signal(SIGINT);
    EXPECT_EQ(shown.wait().status, host::status_interrupted_base + SIGINT);
}

// The retrace showing a second before or after retrace `retrace` starts,
// worked out from the VGA's own numbers: 800 dots by 449 lines at 25.175 MHz.
std::uint64_t a_second_from(std::uint64_t retrace, int direction) {
    // 359200 dots at that clock take about 14.268 ms, which is about 70.09 retraces a second.
    // Retrace n is taken to start at n times this.
    const double frame_seconds = 800.0 * 449.0 / 25'175'000.0;
    const double at = static_cast<double>(retrace) * frame_seconds + direction;
    // Rounds down to the retrace already on screen at that moment: from 2 a second on is 72.09, so
    // 72, and from 142 a second back is 71.91, so 71. Less than a second into the show, going back
    // gives 0; the test also keeps a negative value from being cast to an unsigned number, which
    // is undefined.
    return at <= 0 ? 0 : static_cast<std::uint64_t>(std::floor(at / frame_seconds));
}

// Adds moving about in a paused show. The helpers need the window paused first, as seek()
// recognises its arrival by the paused title, and expect_window_shows() is meant to follow a
// seek() to the same retrace.
class SeekingInTheWindow : public WatchingTheWindow {
protected:
    // Presses `key` and waits for the title to say the show is paused at `retrace`.
    void seek(RunningCommand& shown, unsigned long window, const std::string& key, std::uint64_t retrace) const {
        // The wait ends as soon as the title names the wanted retrace, so successive seeks cannot
        // run into each other. On a wrong retrace it runs out, and the message then shows the
        // title that was there instead.
        press(window, key);
        const std::string title =
            wait_for_title(shown, window, [&](const std::string& t) { return paused_retrace(t) == retrace; });
        EXPECT_EQ(paused_retrace(title), retrace) << key << ": " << title;
    }

    // The window's picture against the export's at `retrace`, the hint's corner aside.
    void expect_window_shows(unsigned long window, const Export& reference, std::uint64_t retrace) const {
        // The picture is drawn just after the title changes.
        std::this_thread::sleep_for(100ms);
        const auto screenshot = photograph(window);
        const auto expected = exported(reference.at(retrace));
        ASSERT_TRUE(screenshot && expected);
        EXPECT_EQ(mismatches(*screenshot, *expected, {0, 0, 640, 480}, hint_corner(640, 480)), "") << "retrace " << retrace;
    }

    std::vector<std::filesystem::path> screenshots() const {
        std::vector<std::filesystem::path> saved;
        // Only the top level of the folder is listed, so the export's own pictures in "frames" are
        // not counted. The rfind at position 0 is a test for the name's beginning.
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
            if (entry.path().extension() == ".png" && entry.path().filename().string().rfind("drowsmere-", 0) == 0)
                saved.push_back(entry.path());
        return saved;
    }
};

TEST_F(SeekingInTheWindow, LeftGoesBackRetraceByRetraceToTheExportsPictureAndTheShowGoesOnFromThere) {
    const Export reference = export_show();
    ASSERT_FALSE(reference.frames.empty());
    RunningCommand shown("drowsmere", folder_.path(),
                         {"--scaling", "nearest", "--scale", "2", "--pacing-log", log().string()}, on_desktop());
    const unsigned long window = start_and_pause(shown, 200);
    ASSERT_NE(window, 0u);
    const std::uint64_t paused_at = *paused_retrace(title_of(window));
    // Leaves room for the ten steps back, so that none of them can meet the start of the show and
    // stop there.
    ASSERT_GE(paused_at, 100u);
    for (std::uint64_t back = 1; back <= 10; ++back) seek(shown, window, "Left", paused_at - back);
    const std::uint64_t wanted = paused_at - 10;

    // F12 saves that retrace's picture, byte for byte as the export has it.
    press(window, "F12");
    // The file is saved by another process at its own pace, so the test polls until one appears or
    // its patience runs out. The exact count is asserted after the loop, which also catches a
    // single press saving two files.
    const auto give_up = std::chrono::steady_clock::now() + patience;
    while (screenshots().empty() && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(10ms);
    const auto saved = screenshots();
    ASSERT_EQ(saved.size(), 1u);
    const auto picture = read_png(saved[0]);
    const auto expected = exported(reference.at(wanted));
    ASSERT_TRUE(picture && expected);
    EXPECT_TRUE(picture->width == expected->width && picture->height == expected->height &&
                picture->pixels == expected->pixels)
        << "the screenshot after going back is not the export's retrace " << wanted;
    // Stricter than the pixel comparison above, which comes first because it tells a wrong picture
    // from a mere difference in how the file is encoded.
    EXPECT_EQ(slurp(saved[0]), slurp(folder_.path() / "frames" / reference.at(wanted)));
    expect_window_shows(window, reference, wanted);

    // Going on, the show runs on from the retrace gone back to, on time.
    const std::size_t lines = read_pacing_log(log()).size();
    press(window, "Pause");
    ASSERT_TRUE(wait_for_log(shown, log(), [&](const std::vector<Retrace>& l) { return l.size() > lines + 5; }));
    const auto going_on = read_pacing_log(log());
    EXPECT_EQ(going_on[lines].number, wanted + 1) << "it goes on from the retrace gone back to";
    // Ten retraces are about 143 ms, so a show clock still standing at the retrace paused at, and
    // not moved back with the picture, would not fit in 50 ms.
    EXPECT_LT(std::abs(going_on[lines].arrival_ms - going_on[lines].ideal_ms), 50.0)
        << "the first retrace after going on is late or early";
    shown.signal(SIGINT);
    EXPECT_EQ(shown.wait().status, host::status_interrupted_base + SIGINT);
}

TEST_F(SeekingInTheWindow, HomeGoesToTheFirstPictureRightStepsOnAndThePageKeysMoveASecond) {
    const Export reference = export_show();
    ASSERT_FALSE(reference.frames.empty());
    RunningCommand shown("drowsmere", folder_.path(),
                         {"--scaling", "nearest", "--scale", "2", "--pacing-log", log().string()}, on_desktop());
    const unsigned long window = start_and_pause(shown, 150);
    ASSERT_NE(window, 0u);
    // The first picture is retrace 1, not 0, and Home reaches it in one jump from wherever the
    // show was paused.
    seek(shown, window, "Home", 1);
    expect_window_shows(window, reference, 1);
    seek(shown, window, "Right", 2);
    expect_window_shows(window, reference, 2);
    // Follows the expected position through the keys below: 2, then 72, 142, back to 71, and 141.
    // The way back does not land on 72 again, because a second is not a whole number of retraces
    // and each move rounds down. Next and Prior are X's names for Page Down and Page Up.
    std::uint64_t at = 2;
    for (const char* key : {"Next", "Next", "Prior", "Next"}) {
        at = a_second_from(at, std::string(key) == "Next" ? 1 : -1);
        seek(shown, window, key, at);
        expect_window_shows(window, reference, at);
    }
    // Not paused, the same keys are the program's: the show goes on.
    press(window, "Pause");
    wait_for_title(shown, window, [](const std::string& t) { return !paused_retrace(t); });
    press(window, "Home");
    std::this_thread::sleep_for(300ms);
    const auto log_now = read_pacing_log(log());
    ASSERT_FALSE(log_now.empty());
    // `at` is 141 here. 300 ms of running show add about 21 retraces, enough to pass 151, while a
    // show sent back to the start would only have got to the twenties.
    EXPECT_GT(log_now.back().number, at + 10) << "Home went back while the show was running";
    shown.signal(SIGINT);
    EXPECT_EQ(shown.wait().status, host::status_interrupted_base + SIGINT);
}

TEST_F(SeekingInTheWindow, InAClipHomeGoesBackToTheClipsFirstPicture) {
    const Export reference = export_show();
    ASSERT_FALSE(reference.frames.empty());
    RunningCommand shown("drowsmere", folder_.path(),
                         {"--start-at", "5", "--scaling", "nearest", "--scale", "2", "--pacing-log", log().string()},
                         on_desktop());
    const unsigned long window = start_and_pause(shown, 40);
    ASSERT_NE(window, 0u);
    // 5 s is 350.4 retraces in: the clip's first picture, the one on the
    // screen at 5 s, is retrace 350's.
    constexpr std::uint64_t first = 350;
    // The show must have moved past the clip's first picture, or Home would have nothing to do and
    // the check after it would prove nothing.
    ASSERT_GT(*paused_retrace(title_of(window)), first);
    seek(shown, window, "Home", first);
    expect_window_shows(window, reference, first);
    // The clip's start is a lower limit for stepping as well: Left at retrace 350 stays there and
    // does not go on to 349, although the whole show has pictures before it.
    seek(shown, window, "Left", first);
    shown.signal(SIGINT);
    EXPECT_EQ(shown.wait().status, host::status_interrupted_base + SIGINT);
}

TEST_F(SeekingInTheWindow, OnPastTheProgramsEndStopsAtItsLastPicture) {
    const Export reference = export_show();
    ASSERT_FALSE(reference.frames.empty());
    RunningCommand shown("drowsmere", folder_.path(),
                         {"--start-at", "16.5", "--scaling", "nearest", "--scale", "2", "--pacing-log", log().string()},
                         on_desktop());
    const unsigned long window = start_and_pause(shown, 5);
    ASSERT_NE(window, 0u);
    // On to a retrace whose picture differs from the last one (the credits'
    // cursor blinks), then a second on, past the end.
    const auto last = exported(reference.frames.back().second);
    ASSERT_TRUE(last);
    // The hint's corner, in the exported picture's own pixels.
    const Area corner = hint_corner(640, 480);
    const int w = last->width, h = last->height;
    // Scaled from the 640x480 window to the picture's own size, which need not be 320x200.
    // Division rounds the position down, and the extra 1 in each size makes up for the rounding at
    // the far side: on a 720-dot picture, x = 9 becomes 10.
    const Area picture_corner = {corner.x * w / 640, corner.y * h / 480, corner.width * w / 640 + 1, corner.height * h / 480 + 1};
    const std::uint64_t paused_at = *paused_retrace(title_of(window));
    std::uint64_t at = paused_at;
    // One jump of a second, 70 retraces, spares as many single steps when the last change is far
    // off. The margin of 80 keeps the landing point short of that change.
    if (at + 80 < reference.frames.back().first) {
        at = a_second_from(at, 1);
        seek(shown, window, "Next", at);
    }
    // Steps on until the picture differs from the last one outside the hint's corner. Without such
    // a starting point the final comparison could pass with the window never having moved, as it
    // would already be showing the same picture.
    while (at < reference.frames.back().first) {
        const auto there = exported(reference.at(at));
        ASSERT_TRUE(there);
        if (mismatches(*there, *last, {0, 0, w, h}, picture_corner) != "") break;
        seek(shown, window, "Right", ++at);
    }
    ASSERT_LT(at, reference.frames.back().first) << "no retrace to tell the last picture from";
    press(window, "Next");
    const std::string title = wait_for_title(shown, window, [](const std::string& t) { return t.find(": ended") != t.npos; });
    ASSERT_NE(title.find(": ended"), std::string::npos) << title;
    std::this_thread::sleep_for(100ms);
    const auto screenshot = photograph(window);
    const auto expected = exported(reference.frames.back().second);
    ASSERT_TRUE(screenshot && expected);
    EXPECT_EQ(mismatches(*screenshot, *expected, {0, 0, 640, 480}, hint_corner(640, 480)), "") << "not the last picture";
    // Having run to its end from the paused state, the window waits for a key like any ended show,
    // and closing it gives the program's status 1.
    press(window, "space");
    EXPECT_EQ(shown.wait().status, 1);
}

TEST_F(SeekingInTheWindow, AKeyAfterGoingBackTypesOverTheRestOfTheRunsKeys) {
    // The key probe ends once the left arrow has gone down and up: at 6 s
    // and 6.5 s, scheduled. A space typed after going back types over those,
    // and the probe waits on.
    const std::uint64_t scheduled_retrace = 421;  // the first retrace starting at 6 s or later
    RunningCommand shown("key-probe", folder_.path(),
                         {"--window", "--exit-at-end", "--key-at", "6:left", "--key-up-at", "6.5:left", "--keys-out", "keys.txt",
                          "--pacing-log", log().string()},
                         on_desktop());
    const unsigned long window = start_and_pause(shown, 100, "Key probe");
    ASSERT_NE(window, 0u);
    const std::uint64_t paused_at = *paused_retrace(title_of(window));
    // Pausing must come well before the scheduled key, as the test is about a key that has not
    // been played yet. 100 retraces are about 1.4 s of room for going back, resuming and typing.
    ASSERT_LT(paused_at, scheduled_retrace - 100) << "too slow to pause before the scheduled key";
    const std::uint64_t gone_back_to = a_second_from(paused_at, -1);
    seek(shown, window, "Prior", gone_back_to);
    press(window, "Pause");
    wait_for_title(shown, window, [](const std::string& t) { return !paused_retrace(t); });
    press(window, "space");
    const auto give_up = std::chrono::steady_clock::now() + patience;
    while (shown.running() && std::chrono::steady_clock::now() < give_up) {
        const auto log_now = read_pacing_log(log());
        // Watches until past retrace 491, about 7 s. The scheduled release at 6.5 s falls near
        // retrace 456, so by then both halves of the arrow would have been played and the probe
        // would have ended.
        if (!log_now.empty() && log_now.back().number > scheduled_retrace + 70) break;
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(shown.running()) << "the scheduled arrow still came and ended the probe";
    shown.signal(SIGINT);
    EXPECT_EQ(shown.wait().status, host::status_interrupted_base + SIGINT);

    // The log as it finally stood: the space typed after going back, and no arrow.
    std::istringstream keys(slurp(folder_.path() / "keys.txt"));
    std::string line;
    std::getline(keys, line);
    EXPECT_EQ(line, "drowsmere-keys 1");
    std::vector<std::pair<std::uint64_t, std::string>> spaces;
    while (std::getline(keys, line)) {
        // Blank lines and lines starting with # carry no key. The others hold the retrace, the
        // direction and the scan code in hexadecimal, separated by spaces.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream cells(line);
        std::uint64_t retrace = 0;
        std::string direction, scan;
        cells >> retrace >> direction >> scan;
        // 4b is the left arrow's scan code on a PC keyboard and 39 the space bar's. The
        // hexadecimal letter is accepted in either case so that an arrow cannot slip by in the
        // other spelling.
        EXPECT_FALSE(scan == "4b" || scan == "4B") << line;
        if (scan == "39") spaces.emplace_back(retrace, direction);
    }
    // Exactly one press and its release: fewer would mean that the typed key was lost or cut
    // short, more that it was recorded again.
    ASSERT_EQ(spaces.size(), 2u) << slurp(folder_.path() / "keys.txt");
    EXPECT_EQ(spaces[0].second, "down");
    EXPECT_EQ(spaces[1].second, "up");
    EXPECT_GT(spaces[0].first, gone_back_to) << "the space came after the retrace gone back to";
    EXPECT_LT(spaces[0].first, scheduled_retrace) << "the space pressed in the window came too late to tell";
}

// Sharp scaling at 640x480 of a 320x200 picture: columns doubled exactly;
// every window row shows one picture row exactly, or is a blend of two
// neighbouring rows (each colour between theirs), at most one blended row
// between two picture rows, and every picture row shown.
std::string sharp_mismatches(const Picture& window, const Picture& picture) {
    if (window.width != 640 || window.height != 480 || picture.width != 320 || picture.height != 200)
        return "sizes " + std::to_string(window.width) + "x" + std::to_string(window.height);
    // Each picture column covers two window columns, so x / 2 maps 0 and 1 to column 0, and 638
    // and 639 to column 319. The whole row has to match, not just most of it.
    auto row_is = [&](int y, int source) {
        for (int x = 0; x < 640; ++x)
            if (!(window.at(x, y) == picture.at(x / 2, source))) return false;
        return true;
    };
    // Takes the two ends in either order and counts both as inside, so a colour that is the same
    // in both picture rows must come out unchanged.
    auto between = [](std::uint8_t v, std::uint8_t a, std::uint8_t b) { return v >= std::min(a, b) && v <= std::max(a, b); };
    // Reads row source + 1, so it may be called only while that is below 200; the loop below
    // checks this first. Each of the three colours is tested on its own.
    auto row_blends = [&](int y, int source) {
        for (int x = 0; x < 640; ++x) {
            const Rgb v = window.at(x, y), a = picture.at(x / 2, source), b = picture.at(x / 2, source + 1);
            if (!between(v.red, a.red, b.red) || !between(v.green, a.green, b.green) || !between(v.blue, a.blue, b.blue))
                return false;
        }
        return true;
    };
    int source = 0;       // the picture row shown last
    int blended_run = 0;  // blended rows since it
    int blended_total = 0;
    // Walks down the window with `source` as the only position in the picture. The exact matches
    // are tried before the blend, since an unblended row also lies between its neighbours' colours
    // and would be miscounted. After a blend, the next row must be source + 1: the old row again
    // or a second blend is reported.
    for (int y = 0; y < 480; ++y) {
        if (row_is(y, source)) {
            if (blended_run > 0) return "row " + std::to_string(y) + " goes back to picture row " + std::to_string(source);
            continue;
        }
        if (source + 1 < 200 && row_is(y, source + 1)) {
            ++source;
            blended_run = 0;
            continue;
        }
        if (source + 1 < 200 && row_blends(y, source) && blended_run == 0) {
            blended_run = 1;
            ++blended_total;
            continue;
        }
        return "window row " + std::to_string(y) + " is neither picture row " + std::to_string(source) + " or " +
               std::to_string(source + 1) + " nor one blend of them";
    }
    // `source` moves by one at a time, and only on an exact match, so reaching 199 means that each
    // picture row was shown unblended at least once.
    if (source != 199) return "the picture's rows end at " + std::to_string(source);
    // Nearest scaling would pass all the checks above, with rows alternately 2 and 3 tall. At 480
    // rows for 200 some edges must fall inside a window row, so a picture without any blend is not
    // the one asked for.
    if (blended_total == 0) return "no row is blended: that is the nearest pixel, not sharp scaling";
    return {};
}

TEST_F(WatchingTheWindow, PicturesAreScaledSharpNearestOrSquareAsAsked) {
    const Export reference = export_show();
    ASSERT_FALSE(reference.frames.empty());
    const struct {
        std::vector<std::string> arguments;
        const char* scaling;
    } cases[] = {{{}, "sharp"}, {{"--scaling", "nearest"}, "nearest"}, {{"--scaling", "square"}, "square"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scaling);
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"--scale", "2", "--pacing-log", log().string()});
        RunningCommand shown("drowsmere", folder_.path(), arguments, on_desktop());
        const unsigned long window = start_and_pause(shown, 30);
        ASSERT_NE(window, 0u);
        // Read while the show is paused, so the retrace stays the same through the wait below and
        // still belongs to the photograph taken after it.
        const auto expected = exported(reference.at(*paused_retrace(title_of(window))));
        // The picture alone, once the hint laid over it has faded.
        std::this_thread::sleep_for(host::hint_held + host::hint_fading + 500ms);
        const auto screenshot = photograph(window);
        ASSERT_TRUE(screenshot && expected);
        // The checks that follow count on a 320-dot picture; a pause that landed on a text page
        // would have another size and has to fail here, with a plain reason.
        ASSERT_EQ(expected->width, 320);
        if (std::string(c.scaling) == "sharp") { EXPECT_EQ(sharp_mismatches(*screenshot, *expected), ""); }
        if (std::string(c.scaling) == "nearest") { EXPECT_EQ(mismatches(*screenshot, *expected, {0, 0, 640, 480}), ""); }
        // Square pixels: 320x200 twice, centred, with bars above and below.
        if (std::string(c.scaling) == "square") { EXPECT_EQ(mismatches(*screenshot, *expected, {0, 40, 640, 400}), ""); }
        shown.signal(SIGINT);
        EXPECT_EQ(shown.wait().status, host::status_interrupted_base + SIGINT);
        // The next case writes to the same path. Old lines left there would let its wait_for_log()
        // succeed before the new window had shown anything.
        std::filesystem::remove(log());
    }
}

TEST_F(WatchingTheWindow, TheCreditsStayUntilAKeyAClickOrCloseWithTheProgramsOwnStatus) {
    const struct {
        const char* way;
    } cases[] = {{"key"}, {"click"}, {"close"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        std::filesystem::remove(log());
        // A key at time 0 makes the show end early, so the test reaches the end line without
        // sitting through the whole show.
        RunningCommand shown("drowsmere", folder_.path(), {"--key-at", "0", "--pacing-log", log().string()}, on_desktop());
        ASSERT_TRUE(wait_for_log(shown, log(), [&](const std::vector<Retrace>&) { return has_end_line(); }));
        std::this_thread::sleep_for(2s);
        ASSERT_TRUE(shown.running()) << "the window stays after the program has ended";
        const auto windows = windows_named("Drowsmere");
        ASSERT_EQ(windows.size(), 1u);
        EXPECT_EQ(title_of(windows[0]), "Drowsmere: ended (status 1): press a key or close the window");
        const std::string id = std::to_string(windows[0]);
        if (std::string(c.way) == "key") { press(windows[0], "Escape"); }
        if (std::string(c.way) == "click") desktop_->run("xdotool", {"mousemove", "--window", id, "100", "100", "click", "1"});
        // Asks the window to close, as a desktop's close button does. That counts as a normal way
        // to leave and keeps status 1, unlike a window destroyed from outside, which ends the run
        // with status_front_end.
        if (std::string(c.way) == "close") { ASSERT_TRUE(ask_window_to_close(desktop_->display(), windows[0])); }
        EXPECT_EQ(shown.wait().status, 1) << "the program's own status, not the closed window's";
    }
}

TEST_F(WatchingTheWindow, WithExitAtEndTheWindowClosesAsTheProgramEnds) {
    // No key or click is sent, so run_command() can return only because the window closes by
    // itself. Standard error must stay empty: this is an ordinary end.
    const auto outcome = testing_support::run_command("drowsmere", folder_.path(), {"--key-at", "0", "--exit-at-end"},
                                                      on_desktop());
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "");
}

TEST_F(WatchingTheWindow, LosingTheDesktopEndsTheRunWithStatus3AndLeavesNoUnfinishedOutput) {
    for (const char* way : {"the X server ends", "windowkill", "windowclose"}) {
        SCOPED_TRACE(way);
        // Each pass ends by dropping its desktop, as the first one stops the X server and the next
        // needs a fresh one. The first pass uses the fixture's own.
        if (!desktop_) desktop_.emplace();
        std::filesystem::remove_all(folder_.path() / "frames");
        RunningCommand shown("drowsmere", folder_.path(),
                             {"--window", "--record", "show.gif", "--frames", "frames", "--pacing-log", log().string()},
                             on_desktop());
        ASSERT_TRUE(wait_for_log(shown, log(), [](const std::vector<Retrace>& l) { return l.size() > 20; }));
        const auto windows = windows_named("Drowsmere");
        ASSERT_EQ(windows.size(), 1u);
        if (std::string(way) == "the X server ends") {
            desktop_->stop();
        } else {
            // `way` is both the trace text and xdotool's command here, so any case added to the
            // list other than the first must be named exactly as that command.
            desktop_->run("xdotool", {way, std::to_string(windows[0])});
        }
        const auto outcome = shown.wait();
        EXPECT_EQ(outcome.status, host::status_front_end);
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
        EXPECT_EQ(outcome.err.rfind("drowsmere: ", 0), 0u) << outcome.err;
        // The one line names what the user asked for and did not get.
        for (const std::string& unwritten : {std::string("show.gif"), std::string("the frames in frames"), log().string()})
            EXPECT_NE(outcome.err.find(unwritten), std::string::npos) << unwritten << " in: " << outcome.err;
        EXPECT_NE(outcome.err.find(" were not written\n"), std::string::npos) << outcome.err;
        // Neither a working file nor a finished one may remain, whichever output it belonged to.
        // The frames folder itself may stay, but not with a frames.csv in it, which is checked
        // after the loop.
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
            const std::string name = entry.path().filename().string();
            EXPECT_FALSE(name.ends_with(".partial")) << name;
            EXPECT_NE(name, "show.gif");
            EXPECT_NE(name, "pacing.csv");
        }
        EXPECT_FALSE(std::filesystem::exists(folder_.path() / "frames" / "frames.csv"));
        desktop_.reset();
    }
}

TEST_F(WatchingTheWindow, AWindowDestroyedWhilePausedOrAfterTheEndIsNoticedAsWell) {
    for (const bool paused : {true, false}) {
        SCOPED_TRACE(paused ? "paused" : "after the end");
        std::filesystem::remove(log());
        std::vector<std::string> arguments = {"--pacing-log", log().string()};
        if (!paused) arguments.insert(arguments.end(), {"--key-at", "0"});
        RunningCommand shown("drowsmere", folder_.path(), arguments, on_desktop());
        unsigned long window = 0;
        if (paused) {
            window = start_and_pause(shown, 20);
        } else {
            ASSERT_TRUE(wait_for_log(shown, log(), [&](const std::vector<Retrace>&) { return has_end_line(); }));
            const auto windows = windows_named("Drowsmere");
            ASSERT_EQ(windows.size(), 1u);
            window = windows[0];
        }
        ASSERT_NE(window, 0u);
        // In both states no new retrace is being sent to the window, so the loss has to be noticed
        // without the show's own drawing running into an error.
        desktop_->run("xdotool", {"windowclose", std::to_string(window)});
        const auto outcome = shown.wait();
        EXPECT_EQ(outcome.status, host::status_front_end);
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
        // A stop removes the log; after the end it was already whole.
        EXPECT_EQ(std::filesystem::exists(log()), !paused);
    }
}

TEST_F(WatchingTheWindow, FullScreenWithNoWindowManagerNeverHoldsUpTheShow) {
    RunningCommand shown("drowsmere", folder_.path(), {"--pacing-log", log().string()}, on_desktop());
    ASSERT_TRUE(wait_for_log(shown, log(), first_picture_shown));
    const auto windows = windows_named("Drowsmere");
    ASSERT_EQ(windows.size(), 1u);
    const std::size_t before = read_pacing_log(log()).size();
    // Waiting for a window manager's answer that never comes cost 100 ms a switch.
    desktop_->run("xdotool",
                  {"windowfocus", std::to_string(windows[0]), "key", "--delay", "150", "F11", "F11", "F11", "F11", "F11", "F11"});
    std::this_thread::sleep_for(300ms);
    const auto log_now = read_pacing_log(log());
    ASSERT_GT(log_now.size(), before + 40);
    double latest = 0;
    // Only retraces from the first switch on are looked at, and the largest delay counts. Early
    // arrivals are negative and leave it at 0. The limit of 90 ms lies under the 100 ms of a
    // single unanswered wait, so even one would show.
    for (std::size_t i = before; i < log_now.size(); ++i) latest = std::max(latest, log_now[i].arrival_ms - log_now[i].ideal_ms);
    EXPECT_LT(latest, 90.0) << "a retrace reached the window that late";
    shown.signal(SIGINT);
    EXPECT_EQ(shown.wait().status, host::status_interrupted_base + SIGINT);
}

TEST_F(WatchingTheWindow, F12AfterTheCurrentFolderIsGoneSaysSoAndTheShowGoesOn) {
    const auto gone = folder_.path() / "gone";
    std::filesystem::create_directory(gone);
    // Its own output goes beside the folder it runs in, so stays when that goes.
    RunningCommand shown("drowsmere", gone, {"--dir", folder_.path().string(), "--pacing-log", log().string()},
                         on_desktop());
    ASSERT_TRUE(wait_for_log(shown, log(), first_picture_shown));
    const auto windows = windows_named("Drowsmere");
    ASSERT_EQ(windows.size(), 1u);
    // The folder is the running program's current one. This call throws if the folder is not
    // empty, so it relies on --dir having kept the program's output out of it.
    std::filesystem::remove(gone);
    press(windows[0], "F12");
    const auto give_up = std::chrono::steady_clock::now() + patience;
    // Ends on the first text on standard error, on the program's end or when patience runs out;
    // which of them it was is settled by the assertions after it.
    while (shown.err_so_far().empty() && shown.running() && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(shown.running()) << "a screenshot that cannot be saved ends nothing";
    const std::string err = shown.err_so_far();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("drowsmere-"), std::string::npos) << err;
    shown.signal(SIGINT);
    EXPECT_EQ(shown.wait().status, host::status_interrupted_base + SIGINT);
}

TEST_F(WatchingTheWindow, APacingLogThatCannotBeWrittenOnEndsTheRunWithStatus3AndLeavesNoLog) {
    // Files of the process may not grow past 4 KiB: its writes then fail as
    // on a full disk (with the signal for it ignored, as a write error).
    const auto small_files = [] {
        // Both settings carry over into the program that is started: an ignored signal stays
        // ignored across exec, and resource limits are kept. Without the first, going over the
        // limit would kill the process by signal, and it could not report the error or clean up.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
    };
    testing_support::CommandOptions options;
    options.before_exec = small_files;
    const auto outcome = testing_support::run_command("drowsmere", folder_.path(),
                                                      {"--exit-at-end", "--pacing-log", log().string()}, on_desktop(options));
    EXPECT_EQ(outcome.status, host::status_front_end);
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    EXPECT_NE(outcome.err.find("pacing.csv"), std::string::npos) << outcome.err;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
        EXPECT_EQ(entry.path().filename().string().rfind("pacing.csv", 0), std::string::npos) << entry.path();
}

}  // namespace

namespace {

// Pixels of `window` inside `box` that are not what `picture` shows there
// by the nearest pixel over the whole window.
int differing_in(const Picture& window, const Picture& picture, host::PixelRect box) {
    int differing = 0;
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x)
            differing += !(window.at(x, y) == picture.at((2 * x + 1) * picture.width / (2 * window.width),
                                                         (2 * y + 1) * picture.height / (2 * window.height)));
    return differing;
}

TEST_F(WatchingTheWindow, PausedTheWindowShowsAHintThatFadesAndThatNoScreenshotCarries) {
    const Export reference = export_show();
    ASSERT_FALSE(reference.frames.empty());
    RunningCommand shown("drowsmere", folder_.path(),
                         {"--scaling", "nearest", "--scale", "2", "--pacing-log", log().string()}, on_desktop());
    const unsigned long window = start_and_pause(shown, 40);
    ASSERT_NE(window, 0u);
    const auto paused_at = std::chrono::steady_clock::now();
    const std::uint64_t retrace = *paused_retrace(title_of(window));
    const auto expected = exported(reference.at(retrace));
    ASSERT_TRUE(expected);

    // The hint is there, over the corner, and nowhere else.
    const auto hinted = photograph(window);
    // Pressed right after the photograph and before any check, while the hint is still up. Only
    // then does a saved picture without the hint show that the two are kept apart.
    press(window, "F12");
    ASSERT_TRUE(hinted);
    // paused_at was taken after the title changed, a little later than the real pause. If the time
    // held is already over, the hint may be fading, and the checks on its box would say nothing
    // certain.
    ASSERT_LT(std::chrono::steady_clock::now() - paused_at, host::hint_held) << "too slow to see the hint held";
    // Worked out with the program's own functions from the same text and window size, so the box
    // follows any change to the hint's wording or layout.
    const host::PixelRect box = host::hint_box(host::paused_hint(retrace), 640, 480);
    EXPECT_GT(differing_in(*hinted, *expected, box), box.width * box.height / 4) << "the hint's box darkens the corner";
    // Leaves out just the hint's own box and not the wider corner used elsewhere, so that a hint
    // drawn even one pixel outside its box is reported.
    EXPECT_EQ(mismatches(*hinted, *expected, {0, 0, 640, 480}, {box.x, box.y, box.width, box.height}), "");

    // F12 saves the picture of that moment (named by the retrace it was first
    // shown at) exactly as the export has it.
    std::filesystem::path saved_file;
    const auto give_up = std::chrono::steady_clock::now() + patience;
    while (saved_file.empty() && std::chrono::steady_clock::now() < give_up) {
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
            if (entry.path().extension() == ".png" && entry.path().filename().string().rfind("drowsmere-", 0) == 0)
                saved_file = entry.path();
        std::this_thread::sleep_for(10ms);
    }
    const auto saved = read_png(saved_file);
    ASSERT_TRUE(saved) << "no screenshot in " << folder_.path();
    EXPECT_TRUE(saved->width == expected->width && saved->height == expected->height &&
                saved->pixels == expected->pixels)
        << "the screenshot carries no hint";

    // A few seconds later the hint has faded: the window is the picture alone.
    std::this_thread::sleep_until(paused_at + host::hint_held + host::hint_fading + 500ms);
    const auto faded = photograph(window);
    ASSERT_TRUE(faded);
    // No area is left out this time: the corner too must be back to the picture exactly, with no
    // trace of the faded hint.
    EXPECT_EQ(mismatches(*faded, *expected, {0, 0, 640, 480}), "");
    shown.signal(SIGINT);
    EXPECT_EQ(shown.wait().status, host::status_interrupted_base + SIGINT);
}

TEST_F(WatchingTheWindow, OpensAtTheLargestStepThatFitsTheDesktopComfortably) {
    // The test's desktop is 1280x1024 with no panel: 90% of it is 1152x921,
    // which holds 960x720 (3 steps) and not 1280x960.
    const struct {
        // One step is 320x240, the 4:3 size of a 320x200 picture. A size asked for with --scale is
        // used as it is: 4 steps give 1280x960, although the automatic choice would not go that
        // far on this desktop.
        std::vector<std::string> arguments;
        int width, height;
    } cases[] = {{{}, 960, 720}, {{"--scale", "2"}, 640, 480}, {{"--scale", "4"}, 1280, 960}};
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"--pacing-log", log().string()});
        RunningCommand shown("drowsmere", folder_.path(), arguments, on_desktop());
        ASSERT_TRUE(wait_for_log(shown, log(), first_picture_shown)) << shown.err_so_far();
        const auto windows = windows_named("Drowsmere");
        ASSERT_EQ(windows.size(), 1u);
        const auto screenshot = photograph(windows[0]);
        ASSERT_TRUE(screenshot);
        EXPECT_EQ(screenshot->width, c.width);
        EXPECT_EQ(screenshot->height, c.height);
        shown.signal(SIGINT);
        EXPECT_EQ(shown.wait().status, host::status_interrupted_base + SIGINT);
        std::filesystem::remove(log());
    }
}

}  // namespace
