// The window as a person meets it, on a virtual X desktop of the test's own:
// it opens with the program's name and its keys in the title, shows what the
// frame export records, takes key presses, and ends the program when it is
// closed.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/base/exit_status.h"
#include "host/window/window_sharp_scaler.h"
#include "window_desktop.h"

namespace {

using namespace window_testing;
using testing_support::run_command;
using testing_support::TempDir;

using WindowOnDesktop = DesktopFixture;

// The same credits are obtained twice, as an exported frame and as a photograph of the live
// window, and compared pixel by pixel. Waiting for the log to show the credits settled comes
// before the photograph, since a picture still changing could not be held against one fixed frame.
TEST_F(WindowOnDesktop, ShowsTheCreditsDotForDotAsTheFrameExportRecordsThemWithSquarePixels) {
    const auto expected = credits_as_exported();
    ASSERT_TRUE(expected);
    ASSERT_EQ(expected->width, 720) << "text mode: 80x25 cells of 9x16";
    ASSERT_EQ(expected->height, 400);

    // No option names a front end: on a desktop that is the window. At 960x720
    // square pixels fit 720x400 once, centred.
    RunningCommand shown("drowsmere", folder_.path(),
                         {"--key-at", "0", "--scaling", "square", "--scale", "3", "--pacing-log", log().string()},
                         on_desktop());
    ASSERT_TRUE(wait_for_log(shown, log(), credits_settled)) << shown.err_so_far();
    const auto windows = windows_named("Drowsmere");
    ASSERT_EQ(windows.size(), 1u) << "one window, titled with the program's name";
    const auto screenshot = photograph(windows[0]);
    ASSERT_TRUE(screenshot);
    ASSERT_EQ(screenshot->width, 960);
    ASSERT_EQ(screenshot->height, 720);
    // The area is x, y, width, height: (960 - 720) / 2 = 120 from the left and (720 - 400) / 2 =
    // 160 from the top. An empty string means no difference was found; otherwise it describes one
    // for the failure message.
    EXPECT_EQ(mismatches(*screenshot, *expected, {120, 160, 720, 400}, hint_corner(960, 720)), "");
    // The credits are really there, not a blank page that matches a blank page.
    int lit = 0;
    // Counts a pixel as lit when its red is above zero, so black adds nothing, and neither does a
    // pure green or blue one.
    for (const Rgb& p : screenshot->pixels) lit += p.red > 0;
    EXPECT_GT(lit, 1000);
    // Once the program has ended (its log is then whole), a key ends the process.
    ASSERT_TRUE(wait_for_log(shown, log(), [&](const std::vector<Retrace>&) { return read_whole_pacing_log(log()).end.has_value(); }));
    press(windows[0], "space");
    // Status 1 is what a complete run returns in these tests, not a sign of failure.
    EXPECT_EQ(shown.wait().status, 1);
}

TEST_F(WindowOnDesktop, TheTitleNamesTheProgramAndItsKeys) {
    RunningCommand shown("drowsmere", folder_.path(), {"--exit-at-end", "--pacing-log", log().string()}, on_desktop());
    ASSERT_TRUE(wait_for_log(shown, log(), first_picture_shown));
    const auto windows = windows_named("Drowsmere");
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(title_of(windows[0]), "Drowsmere (F11 full screen \u00b7 F12 screenshot \u00b7 Pause)");
    // The title needs only the first picture, so the run is cut short here instead of being played
    // through. The expected status is built from the signal's number: with SIGINT being 2, the
    // base plus 2.
    shown.signal(SIGINT);
    EXPECT_EQ(shown.wait().status, host::status_interrupted_base + SIGINT);
}

// Two runs with the same key timing are matched through the retrace number: the first exports
// every frame with its retrace, the second logs which retrace the window presented. The window is
// frozen at some picture frame, and the log then tells which exported file it should equal.
TEST_F(WindowOnDesktop, ShowsThePictureAsTheFrameExportRecordsItWithTheNearestPixel4To3AtScale2) {
    // With a key pressed at once, the eye stays on screen through the wobble's
    // three-tick pause, long enough to be held still and photographed.
    ASSERT_EQ(run_command("drowsmere", folder_.path(), {"--key-at", "0", "--frames", "frames"}, on_desktop()).status, 1);
    // Row 0 is the header; the columns are file, retrace, time_ms and mode, so below [0] is the
    // PNG's name, [1] its retrace and [3] its mode.
    const auto rows = testing_support::read_csv(folder_.path() / "frames" / "frames.csv");

    RunningCommand shown("drowsmere", folder_.path(),
                         {"--key-at", "0", "--scaling", "nearest", "--scale", "2", "--exit-at-end", "--pacing-log", log().string()},
                         on_desktop());
    // Only a retrace that was both presented and in the graphics mode counts; one that was logged
    // but not presented says nothing about what is on the screen.
    const auto picture_up = [](const std::vector<Retrace>& log) {
        return std::any_of(log.begin(), log.end(), [](const Retrace& r) { return r.presented && r.mode == "13h"; });
    };
    ASSERT_TRUE(wait_for_log(shown, log(), picture_up)) << shown.err_so_far();
    // The order matters: stop first, then read the log, then photograph. Were the log read while
    // the program still ran, a later frame could be presented before the photograph and the number
    // would name the wrong picture.
    shown.signal(SIGSTOP);
    std::uint64_t on_screen = 0;
    // Each presented retrace overwrites the one before, so the last one stays. The wait above
    // guarantees there is at least one, so the starting 0 is not what gets looked up.
    for (const Retrace& r : read_pacing_log(log()))
        if (r.presented) on_screen = r.number;
    const auto windows = windows_named("Drowsmere");
    ASSERT_EQ(windows.size(), 1u);
    const auto screenshot = photograph(windows[0]);
    // Resumed and waited for before the screenshot is judged, so that a failed photograph does not
    // leave the program stopped.
    shown.signal(SIGCONT);
    EXPECT_EQ(shown.wait().status, 1);
    ASSERT_TRUE(screenshot);

    // The real clock follows the same timeline, so the retrace the window last
    // presented names an exported frame. (The one after it too, should the
    // window have been held between its present and its log line.)
    std::vector<std::string> candidates;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        // For example, if retrace 120 was on screen and row 7 holds it, the files of rows 7 and 8
        // become candidates; on the last row there is no following one to add.
        if (std::stoull(rows[i][1]) != on_screen) continue;
        // A logged picture frame whose exported row is already in another mode means the stop came
        // too late, which is reported apart from a plain pixel mismatch.
        EXPECT_EQ(rows[i][3], "13h") << "the picture was gone before the window could be held";
        candidates.push_back(rows[i][0]);
        if (i + 1 < rows.size()) candidates.push_back(rows[i + 1][0]);
    }
    ASSERT_FALSE(candidates.empty()) << "retrace " << on_screen << " is not in the frame export";
    std::string first_mismatch;
    bool matched = false;
    for (const std::string& name : candidates) {
        const auto expected = read_png(folder_.path() / "frames" / name);
        ASSERT_TRUE(expected);
        const std::string wrong = mismatches(*screenshot, *expected, {0, 0, 640, 480}, hint_corner(640, 480));
        // One matching candidate is enough. The message kept is that of the first candidate that
        // differs, normally the logged retrace's own frame, as that is the likelier one to be on
        // screen.
        if (wrong.empty()) matched = true;
        if (first_mismatch.empty()) first_mismatch = wrong;
    }
    EXPECT_TRUE(matched) << first_mismatch;
}

// The picture as sharp scaling draws it into `area` of a window of `width`
// x `height`, black around it. (Text mode has its 16 colours at most.)
std::optional<Picture> sharp_in_window(const Picture& picture, int width, int height, Area area) {
    // The scaler takes palette indices, while the exported picture is plain RGB, so a palette is
    // rebuilt here. Its order need not be the program's own, because only the resulting colours
    // are compared.
    host::IndexedImage indexed{picture.width, picture.height, {}, {}};
    std::vector<Rgb> colours;
    for (const Rgb& pixel : picture.pixels) {
        // A colour's index is the place of its first appearance: pixels black, grey, black become
        // 0, 1, 0 with a palette of two entries.
        auto found = std::find(colours.begin(), colours.end(), pixel);
        if (found == colours.end()) {
            // Indices are stored in one byte, so a 257th colour cannot be represented and the
            // caller gets nothing instead of a wrapped index.
            if (colours.size() == 256) return std::nullopt;
            colours.push_back(pixel);
            // push_back may move the vector's storage and invalidate `found`, so it is taken
            // afresh before the index is computed from it.
            found = colours.end() - 1;
        }
        indexed.pixels.push_back(static_cast<std::uint8_t>(found - colours.begin()));
    }
    for (std::size_t i = 0; i < colours.size(); ++i) indexed.palette[i] = {colours[i].red, colours[i].green, colours[i].blue};
    // One 32-bit value per pixel with no padding between rows, which is why the row length passed
    // to the scaler is the width times 4 bytes.
    std::vector<std::uint32_t> scaled(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height));
    host::SharpScaler(picture.width, picture.height, area.width, area.height)
        .scale(indexed, reinterpret_cast<std::uint8_t*>(scaled.data()), area.width * 4);
    // Starts all black, so whatever the area does not cover forms the bars. The area must lie
    // wholly inside the window, as the copy below does not check its bounds; 166 + 667 = 833 fits
    // in 1000.
    Picture out{width, height, std::vector<Rgb>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Rgb{0, 0, 0})};
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x) {
            // The value holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7:
            // 0x00AA5500 gives red AA, green 55, blue 00. The casts drop the higher bits.
            const std::uint32_t c = scaled[static_cast<std::size_t>(y) * static_cast<std::size_t>(area.width) + static_cast<std::size_t>(x)];
            out.pixels[static_cast<std::size_t>(area.y + y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(area.x + x)] =
                Rgb{static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c)};
        }
    return out;
}

// Both scalings are resized while the credits stand still, then photographed again and again until
// the window shows the expected result or the program ends.
TEST_F(WindowOnDesktop, AResizedWindowShowsThePictureInItsNewAreaWithBlackBars) {
    const auto expected = credits_as_exported();
    ASSERT_TRUE(expected);
    // 1000x500 holds scale 2 (640x480) but not 3: nearest has bars of 180
    // left and right, 10 above and below. Sharp fills the height, 4:3 to the
    // nearest pixel: 667x500 (666.7), 166 from the left.
    const auto sharp = sharp_in_window(*expected, 1000, 500, {166, 0, 667, 500});
    ASSERT_TRUE(sharp);
    // The nearest case compares the export itself with a 640x480 area, whereas the sharp case
    // compares the whole window, because its expected picture already has the black bars drawn in.
    const struct {
        const char* scaling;
        std::function<std::string(const Picture&)> difference;
    } cases[] = {
        {"nearest", [&](const Picture& shot) { return mismatches(shot, *expected, {180, 10, 640, 480}, hint_corner(1000, 500)); }},
        {"sharp", [&](const Picture& shot) { return mismatches(shot, *sharp, {0, 0, 1000, 500}, hint_corner(1000, 500)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scaling);
        RunningCommand shown("drowsmere", folder_.path(),
                             {"--key-at", "0", "--scaling", c.scaling, "--exit-at-end", "--pacing-log", log().string()},
                             on_desktop());
        ASSERT_TRUE(wait_for_log(shown, log(), credits_settled));
        const auto windows = windows_named("Drowsmere");
        ASSERT_EQ(windows.size(), 1u);
        // Moved into the corner first: a screenshot holds only what is on the screen.
        const std::string id = std::to_string(windows[0]);
        desktop_->run("xdotool", {"windowmove", id, "0", "0", "windowsize", id, "1000", "500"});
        // Not empty to begin with, so the loop looks at least once while the program runs, and a
        // run that never yields a screenshot fails with this reason.
        std::string last_difference = "no screenshot";
        // A resize takes effect some time after it is asked for, so early mismatches are expected
        // and only the last one counts. With --exit-at-end the program ends by itself, which
        // bounds the loop when the picture never matches.
        while (shown.running() && !last_difference.empty()) {
            const auto screenshot = photograph(windows[0]);
            if (!screenshot) continue;
            // The size is checked before the pixels because the expected areas only make sense in
            // a 1000x500 window; until then the message names the size seen, such as 640x480.
            if (screenshot->width != 1000 || screenshot->height != 500) {
                last_difference = "the window is " + std::to_string(screenshot->width) + "x" + std::to_string(screenshot->height);
                continue;
            }
            last_difference = c.difference(*screenshot);
        }
        EXPECT_EQ(last_difference, "") << "while the program ran";
        EXPECT_EQ(shown.wait().status, 1);
        // Both cases log to the same path. Left in place, the first log would already show settled
        // credits and the second wait could return before its window had drawn anything.
        std::filesystem::remove(log());
    }
}

TEST_F(WindowOnDesktop, F12SavesTheShownPictureAsTheFrameExportWouldAndEndsNothing) {
    // The name of the export's last frame, kept for the byte comparison at the end; an empty name
    // means there is no frame to compare with.
    const std::string last_frame = export_credits();
    ASSERT_NE(last_frame, "");

    RunningCommand shown = show_in_a_window();
    const std::optional<unsigned long> window = window_left_at_the_credits(shown);
    ASSERT_TRUE(window) << "no one window stayed at the credits";
    press(*window, "F12");
    const auto saved_pngs = [&] {
        std::vector<std::filesystem::path> saved;
        // This lists only the folder itself and does not descend into subfolders, so the PNGs the
        // export left in frames/ are not counted as screenshots.
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
            if (entry.path().extension() == ".png") saved.push_back(entry.path());
        return saved;
    };
    const auto give_up = std::chrono::steady_clock::now() + patience;
    // Gives up early if the program ends, and after the patience limit if no file appears; the
    // checks below then tell which of the two went wrong.
    while (saved_pngs().empty() && shown.running() && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(shown.running()) << "F12 ends nothing";
    press(*window, "space");
    const auto outcome = shown.wait();
    EXPECT_EQ(outcome.status, 1);

    // Listed again after the program has ended: the file may have been seen above while still
    // being written, and a second screenshot saved by mistake would show up now.
    const auto saved = saved_pngs();
    ASSERT_EQ(saved.size(), 1u);
    // Searching backwards from position 0 can only match at the start, so a result of 0 means the
    // name begins with the prefix.
    EXPECT_EQ(saved[0].filename().string().rfind("drowsmere-", 0), 0u) << saved[0];
    EXPECT_EQ(slurp(saved[0]), slurp(folder_.path() / "frames" / last_frame)) << "byte for byte the export's PNG";
    EXPECT_NE(outcome.err.find(saved[0].filename().string()), std::string::npos) << outcome.err;
}

TEST_F(WindowOnDesktop, AKeyPressEndsTheShowWithTheCreditsAndTheNextEndsTheProgram) {
    RunningCommand shown("drowsmere", folder_.path(), {"--pacing-log", log().string()}, on_desktop());
    ASSERT_TRUE(wait_for_log(shown, log(), first_picture_shown));
    const auto windows = windows_named("Drowsmere");
    ASSERT_EQ(windows.size(), 1u);
    press(windows[0], "space");
    // The retraces passed in are ignored and the log is read again as a whole, because what is
    // awaited is its end entry, not any one retrace.
    ASSERT_TRUE(wait_for_log(shown, log(), [&](const std::vector<Retrace>&) { return read_whole_pacing_log(log()).end.has_value(); }));
    // Read while the process is still alive, before the second key: the text must already be out
    // by then and not only once the process ends.
    const std::string out = shown.out_so_far();
    EXPECT_EQ(out.rfind("Drowsmere v0.1\nBy Ostermin of Quillmarsh\n", 0), 0u) << out;
    EXPECT_NE(out.find("Not bad for 7 hours work ;)\n"), std::string::npos) << out;
    press(windows[0], "space");
    EXPECT_EQ(shown.wait().status, 1);
}

TEST_F(WindowOnDesktop, ClosingTheWindowEndsTheProgramAtOnceWithItsOwnStatus) {
    RunningCommand shown("drowsmere", folder_.path(), {"--pacing-log", log().string()}, on_desktop());
    ASSERT_TRUE(wait_for_log(shown, log(), first_picture_shown));
    // Stopped while the close request goes in: the program cannot reach its
    // own end first, however slow this machine is.
    shown.signal(SIGSTOP);
    // The X server answers for the window, so it can be found and sent a request although its
    // program is stopped; the request waits until the program runs again.
    const auto windows = windows_named("Drowsmere");
    ASSERT_EQ(windows.size(), 1u);
    ASSERT_TRUE(ask_window_to_close(desktop_->display(), windows[0]));
    shown.signal(SIGCONT);
    const auto outcome = shown.wait();
    EXPECT_EQ(outcome.status, host::status_window_closed);
    EXPECT_EQ(outcome.err, "");
}

TEST_F(WindowOnDesktop, TheToolkitToursWindowCarriesItsNameAndClosesTheSameWay) {
    RunningCommand shown("toolkit-tour", folder_.path(), {"--dir", DROWSMERE_ASSETS_DIR, "--pacing-log", log().string()},
                         on_desktop());
    ASSERT_TRUE(wait_for_log(shown, log(), first_picture_shown)) << shown.err_so_far();
    shown.signal(SIGSTOP);
    // The tour's name begins with the other program's, so this also checks that the lookup tells
    // the two apart before the full name is searched for.
    EXPECT_TRUE(windows_named("Drowsmere").empty());
    const auto windows = windows_named("Drowsmere toolkit tour");
    ASSERT_EQ(windows.size(), 1u);
    ASSERT_TRUE(ask_window_to_close(desktop_->display(), windows[0]));
    shown.signal(SIGCONT);
    EXPECT_EQ(shown.wait().status, host::status_window_closed);
}

TEST_F(WindowOnDesktop, CtrlCInTheTerminalEndsTheProgramAtOnce) {
    RunningCommand shown("drowsmere", folder_.path(), {"--pacing-log", log().string()}, on_desktop());
    ASSERT_TRUE(wait_for_log(shown, log(), first_picture_shown));
    shown.signal(SIGSTOP);
    // A stopped process does not act on SIGINT; it stays pending and is delivered as SIGCONT wakes
    // it, before the program can play on to its own end.
    shown.signal(SIGINT);
    shown.signal(SIGCONT);
    EXPECT_EQ(shown.wait().status, host::status_interrupted_base + SIGINT);
}

TEST_F(WindowOnDesktop, PlaysBesideTheFrameExportOnTheRealClock) {
    // No key will be pressed by hand here, so --exit-at-end is what lets this blocking call
    // return.
    EXPECT_EQ(run_command("drowsmere", folder_.path(), {"--window", "--frames", "frames", "--key-at", "0", "--exit-at-end"},
                          on_desktop())
                  .status,
              1);
    const std::string index = slurp(folder_.path() / "frames" / "frames.csv");
    EXPECT_EQ(index.rfind("file,retrace,time_ms,mode\n", 0), 0u) << index;
    // The mode is the last column, so the comma and line end around 03h match a whole field of a
    // text-mode row.
    EXPECT_NE(index.find(",03h\n"), std::string::npos) << "the credits are recorded too";
}

// The folder "missing" is never created, so the log cannot be opened. Empty standard output shows
// that the program had not begun, and the message must name the file.
TEST_F(WindowOnDesktop, APacingLogThatCannotBeWrittenStopsBeforeTheProgramRuns) {
    const auto outcome = run_command("drowsmere", folder_.path(),
                                     {"--pacing-log", (folder_.path() / "missing" / "pacing.csv").string()}, on_desktop());
    EXPECT_EQ(outcome.status, host::status_front_end);
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find("pacing.csv"), std::string::npos);
}

// No DISPLAY: the program is run with no desktop at all.
testing_support::CommandOptions without_a_desktop() {
    // A common starting point with no display named; the tests below add or remove variables on
    // their own copy.
    testing_support::CommandOptions options;
    options.limit = patience;
    return options;
}

TEST(WindowWithoutADesktop, IsTheDefaultOnlyWhereThereIsOne) {
    TempDir folder;
    const struct {
        std::vector<std::string> arguments;
        int status;
    } cases[] = {
        {{}, host::status_usage},                  // nothing to show the program on: says so, runs nothing
        {{"--window"}, host::status_front_end},    // asked for, and it cannot open
        {{"--fullscreen"}, host::status_front_end},
    };
    for (const auto& c : cases) {
        const auto outcome = run_command("drowsmere", folder.path(), c.arguments, without_a_desktop());
        EXPECT_EQ(outcome.status, c.status) << testing::PrintToString(c.arguments);
        // Exactly one line end means one line of explanation; a library's own complaint beside it
        // would make the count 2 and fail.
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
        EXPECT_EQ(outcome.out, "") << "the program never started";
    }
}

TEST(WindowWithoutADesktop, AWaylandDesktopThatCannotBeReachedGetsOneLineOfOurOwn) {
    // Without XDG_RUNTIME_DIR the Wayland library can only fail, and would say
    // so on standard error before our own line.
    TempDir folder;
    testing_support::CommandOptions options = without_a_desktop();
    // A relative name such as wayland-0 is looked up inside XDG_RUNTIME_DIR, so with that variable
    // removed the connection fails whether or not the machine has a Wayland desktop.
    options.environment.push_back("WAYLAND_DISPLAY=wayland-0");
    options.without_variables.push_back("XDG_RUNTIME_DIR");
    const auto outcome = run_command("drowsmere", folder.path(), {"--window"}, options);
    EXPECT_EQ(outcome.status, host::status_front_end);
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    EXPECT_EQ(outcome.err.rfind("drowsmere: cannot open the desktop WAYLAND_DISPLAY=wayland-0", 0), 0u) << outcome.err;
}

TEST(WindowWithoutADesktop, ADisplayNobodyServesIsNamedWithWhatToDoInstead) {
    const std::string display = ":32765";
    // An X server on display N listens at the socket file XN in this folder, so an existing file
    // means the display may be in use and the test would prove nothing.
    if (std::filesystem::exists("/tmp/.X11-unix/X32765")) GTEST_SKIP() << "an X server serves " << display;
    TempDir folder;
    testing_support::CommandOptions options = without_a_desktop();
    options.environment.push_back("DISPLAY=" + display);
    // Asked for by name, and chosen by itself with nothing else to show on.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--window"}, std::vector<std::string>{}}) {
        const auto outcome = run_command("drowsmere", folder.path(), arguments, options);
        // Only a status other than 0 is asked for, as the test is about the message, which must be
        // the same whether the window was requested or chosen by default.
        EXPECT_NE(outcome.status, 0) << testing::PrintToString(arguments);
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
        EXPECT_EQ(outcome.err.rfind("drowsmere: cannot open the desktop DISPLAY=" + display + " (no X server answers there)", 0), 0u)
            << outcome.err;
        // The message must also offer the two options that work without a desktop window, not just
        // report the failure.
        EXPECT_NE(outcome.err.find("--terminal"), std::string::npos) << outcome.err;
        EXPECT_NE(outcome.err.find("--record"), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.out, "") << "the program never started";
    }
}

}  // namespace
