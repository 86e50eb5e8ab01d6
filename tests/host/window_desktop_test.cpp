// The window as a person meets it, on a virtual X desktop of the test's own:
// it opens with the program's name, shows what the frame export records,
// takes key presses, and ends the program when it is closed.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/run_program.h"
#include "support/command_run.h"
#include "support/guest_run.h"
#include "support/picture_files.h"
#include "support/virtual_desktop.h"

namespace {

using namespace std::chrono_literals;
using testing_support::TempDir;
using testing_support::VirtualDesktop;
using Picture = testing_support::RgbPicture;
using testing_support::Rgb;
using testing_support::read_png;
using testing_support::read_xwd;

// Generous: nothing here may depend on how fast the machine is.
constexpr auto patience = 60s;

std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A program on the test's desktop, left running while the test acts on it.
class Child {
public:
    Child(const std::string& program, const std::vector<std::string>& arguments, const std::filesystem::path& folder,
          const VirtualDesktop& desktop)
        : command_(program, folder, arguments, desktop.on_it(limit())) {}
    bool running() { return command_.running(); }
    // The exit status (1000 + signal when killed); empty when it did not end in time.
    std::optional<int> wait_for_exit() {
        outcome_ = command_.wait();
        if (outcome_->timed_out) return std::nullopt;
        return outcome_->signal ? 1000 + outcome_->signal : outcome_->status;
    }
    void signal(int number) const { command_.signal(number); }
    std::string out() const { return outcome_ ? outcome_->out : command_.out_so_far(); }
    std::string err() const { return outcome_ ? outcome_->err : command_.err_so_far(); }

private:
    static testing_support::CommandOptions limit() {
        testing_support::CommandOptions options;
        options.limit = std::chrono::duration_cast<std::chrono::seconds>(patience);
        return options;
    }
    testing_support::RunningCommand command_;
    std::optional<testing_support::CommandOutcome> outcome_;
};

// One line of the window's pacing log.
struct Retrace {
    std::uint64_t number = 0;
    bool presented = false;
    std::string mode;
};

std::vector<Retrace> read_pacing_log(const std::filesystem::path& path) {
    std::vector<Retrace> log;
    const auto rows = testing_support::read_csv(path);
    for (std::size_t i = 1; i < rows.size(); ++i) {  // after the header
        const auto& cells = rows[i];
        if (cells.size() != 6 || cells[0] == "end") break;  // the end, or a line still being written
        log.push_back({std::stoull(cells[0]), !cells[3].empty(), cells[4]});
    }
    return log;
}

// Waits until the log says what `ready` looks for, or the program ends.
template <typename Ready>
bool wait_for_log(Child& child, const std::filesystem::path& log, Ready ready) {
    const auto give_up = std::chrono::steady_clock::now() + patience;
    while (child.running() && std::chrono::steady_clock::now() < give_up) {
        if (ready(read_pacing_log(log))) return true;
        std::this_thread::sleep_for(2ms);
    }
    return false;
}

// The text-mode picture has been on screen, unchanged, for a few retraces:
// the credits are up and the program is in its pause after them.
bool credits_settled(const std::vector<Retrace>& log) {
    std::size_t last_present = log.size();
    for (std::size_t i = 0; i < log.size(); ++i)
        if (log[i].presented) last_present = i;
    return last_present < log.size() && log[last_present].mode == "03h" && log.size() - last_present > 3;
}

bool first_picture_shown(const std::vector<Retrace>& log) { return !log.empty() && log.front().presented; }

struct Area {
    int x, y, width, height;
};

// Empty when `window` shows `picture` in `area` and black around it; each
// pixel of the area shows the picture pixel under its centre (nearest).
// Otherwise where the first difference is, and how many there are.
std::string mismatches(const Picture& window, const Picture& picture, Area area) {
    int wrong = 0;
    std::string first;
    for (int y = 0; y < window.height; ++y) {
        for (int x = 0; x < window.width; ++x) {
            Rgb want{0, 0, 0};
            const int ax = x - area.x, ay = y - area.y;
            if (ax >= 0 && ay >= 0 && ax < area.width && ay < area.height)
                want = picture.at((2 * ax + 1) * picture.width / (2 * area.width),
                                  (2 * ay + 1) * picture.height / (2 * area.height));
            if (window.at(x, y) == want) continue;
            if (wrong++ == 0) first = std::to_string(x) + "," + std::to_string(y);
        }
    }
    return wrong == 0 ? std::string() : std::to_string(wrong) + " pixels differ, the first at " + first;
}

// What a window manager sends when its close button is pressed.
bool ask_window_to_close(const std::string& display, unsigned long window) {
    void* xlib = dlopen("libX11.so.6", RTLD_NOW);
    if (!xlib) return false;
    auto open_display = reinterpret_cast<Display* (*)(const char*)>(dlsym(xlib, "XOpenDisplay"));
    auto intern_atom = reinterpret_cast<Atom (*)(Display*, const char*, Bool)>(dlsym(xlib, "XInternAtom"));
    auto send_event = reinterpret_cast<Status (*)(Display*, Window, Bool, long, XEvent*)>(dlsym(xlib, "XSendEvent"));
    auto flush = reinterpret_cast<int (*)(Display*, Bool)>(dlsym(xlib, "XSync"));
    auto close_display = reinterpret_cast<int (*)(Display*)>(dlsym(xlib, "XCloseDisplay"));
    bool sent = false;
    if (open_display && intern_atom && send_event && flush && close_display) {
        if (Display* connection = open_display(display.c_str())) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = intern_atom(connection, "WM_PROTOCOLS", False);
            event.xclient.format = 32;
            event.xclient.data.l[0] = static_cast<long>(intern_atom(connection, "WM_DELETE_WINDOW", False));
            event.xclient.data.l[1] = CurrentTime;
            sent = send_event(connection, window, False, NoEventMask, &event) != 0;
            flush(connection, False);
            close_display(connection);
        }
    }
    dlclose(xlib);
    return sent;
}

class WindowOnDesktop : public testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = testing_support::missing_desktop_tools({"Xvfb", "xdotool", "xwd"});
            !missing.empty())
            GTEST_SKIP() << missing;
        desktop_.emplace();
        ASSERT_FALSE(desktop_->display().empty()) << "Xvfb did not start";
        std::filesystem::copy_file(std::filesystem::path(DROWSMERE_ASSETS_DIR) / "eye.dat", folder_.path() / "eye.dat");
    }

    std::vector<unsigned long> windows_named(const std::string& title) const {
        std::istringstream ids(desktop_->run("xdotool", {"search", "--name", "^" + title + "$"}));
        std::vector<unsigned long> found;
        for (unsigned long id; ids >> id;) found.push_back(id);
        return found;
    }

    std::filesystem::path log() const { return folder_.path() / "pacing.csv"; }

    // The frame export of the show with a key pressed at once, on the virtual
    // clock: its last frame is the credits. Returns its file name.
    std::string export_credits() const {
        Child exported("drowsmere", {"--key-at", "0", "--frames", "frames"}, folder_.path(), *desktop_);
        if (exported.wait_for_exit() != 1) return {};
        std::string last;
        std::istringstream index(slurp(folder_.path() / "frames" / "frames.csv"));
        for (std::string line; std::getline(index, line);) last = line.substr(0, line.find(','));
        return last;
    }

    std::optional<Picture> credits_as_exported() const {
        const std::string name = export_credits();
        if (name.empty()) return std::nullopt;
        return read_png(folder_.path() / "frames" / name);
    }

    TempDir folder_;
    std::optional<VirtualDesktop> desktop_;
};

TEST_F(WindowOnDesktop, ShowsTheCreditsAsTheFrameExportRecordsThem4To3AtScale2) {
    const auto expected = credits_as_exported();
    ASSERT_TRUE(expected);
    ASSERT_EQ(expected->width, 640);
    ASSERT_EQ(expected->height, 200);

    // No option names a front end: on a desktop that is the window.
    Child shown("drowsmere", {"--key-at", "0", "--pacing-log", log().string()}, folder_.path(), *desktop_);
    ASSERT_TRUE(wait_for_log(shown, log(), credits_settled)) << shown.err();
    // Held still while its picture is photographed.
    shown.signal(SIGSTOP);
    const auto windows = windows_named("Drowsmere");
    ASSERT_EQ(windows.size(), 1u) << "one window, titled with the program's name";
    const auto screenshot = read_xwd(desktop_->run("xwd", {"-silent", "-id", std::to_string(windows[0])}));
    shown.signal(SIGCONT);
    EXPECT_EQ(shown.wait_for_exit(), 1);
    ASSERT_TRUE(screenshot);
    ASSERT_EQ(screenshot->width, 640);
    ASSERT_EQ(screenshot->height, 480);

    EXPECT_EQ(mismatches(*screenshot, *expected, {0, 0, 640, 480}), "");
    // The credits are really there, not a blank page that matches a blank page.
    int lit = 0;
    for (const Rgb& p : screenshot->pixels) lit += p.red > 0;
    EXPECT_GT(lit, 1000);
}

TEST_F(WindowOnDesktop, ShowsThePictureAsTheFrameExportRecordsIt4To3AtScale2) {
    // With a key pressed at once, the eye stays on screen through the wobble's
    // three-tick pause, long enough to be held still and photographed.
    Child exported("drowsmere", {"--key-at", "0", "--frames", "frames"}, folder_.path(), *desktop_);
    ASSERT_EQ(exported.wait_for_exit(), 1);
    const auto rows = testing_support::read_csv(folder_.path() / "frames" / "frames.csv");

    Child shown("drowsmere", {"--key-at", "0", "--pacing-log", log().string()}, folder_.path(), *desktop_);
    const auto picture_up = [](const std::vector<Retrace>& log) {
        return std::any_of(log.begin(), log.end(), [](const Retrace& r) { return r.presented && r.mode == "13h"; });
    };
    ASSERT_TRUE(wait_for_log(shown, log(), picture_up)) << shown.err();
    shown.signal(SIGSTOP);
    std::uint64_t on_screen = 0;
    for (const Retrace& r : read_pacing_log(log()))
        if (r.presented) on_screen = r.number;
    const auto windows = windows_named("Drowsmere");
    ASSERT_EQ(windows.size(), 1u);
    const auto screenshot = read_xwd(desktop_->run("xwd", {"-silent", "-id", std::to_string(windows[0])}));
    shown.signal(SIGCONT);
    EXPECT_EQ(shown.wait_for_exit(), 1);
    ASSERT_TRUE(screenshot);

    // The real clock follows the same timeline, so the retrace the window last
    // presented names an exported frame. (The one after it too, should the
    // window have been held between its present and its log line.)
    std::vector<std::string> candidates;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        if (std::stoull(rows[i][1]) != on_screen) continue;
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
        const std::string wrong = mismatches(*screenshot, *expected, {0, 0, 640, 480});
        if (wrong.empty()) matched = true;
        if (first_mismatch.empty()) first_mismatch = wrong;
    }
    EXPECT_TRUE(matched) << first_mismatch;
}

TEST_F(WindowOnDesktop, AResizedWindowLetterboxesThePictureAtTheLargestWholeScale) {
    const auto expected = credits_as_exported();
    ASSERT_TRUE(expected);
    Child shown("drowsmere", {"--key-at", "0", "--pacing-log", log().string()}, folder_.path(), *desktop_);
    ASSERT_TRUE(wait_for_log(shown, log(), credits_settled));
    const auto windows = windows_named("Drowsmere");
    ASSERT_EQ(windows.size(), 1u);
    // 1000x500 holds scale 2 (640x480) but not 3: bars of 180 left and right, 10 above and below.
    // Moved into the corner first: a screenshot holds only what is on the screen.
    const std::string id = std::to_string(windows[0]);
    desktop_->run("xdotool", {"windowmove", id, "0", "0", "windowsize", id, "1000", "500"});
    std::string last_difference = "no screenshot";
    while (shown.running() && !last_difference.empty()) {
        const auto screenshot = read_xwd(desktop_->run("xwd", {"-silent", "-id", std::to_string(windows[0])}));
        if (!screenshot) continue;
        if (screenshot->width != 1000 || screenshot->height != 500) {
            last_difference = "the window is " + std::to_string(screenshot->width) + "x" + std::to_string(screenshot->height);
            continue;
        }
        last_difference = mismatches(*screenshot, *expected, {180, 10, 640, 480});
    }
    EXPECT_EQ(last_difference, "") << "while the program ran";
    EXPECT_EQ(shown.wait_for_exit(), 1);
}

TEST_F(WindowOnDesktop, F12SavesTheShownPictureAsTheFrameExportWouldAndEndsNothing) {
    const std::string last_frame = export_credits();
    ASSERT_NE(last_frame, "");

    Child shown("drowsmere", {"--window", "--key-at", "0", "--pacing-log", log().string()}, folder_.path(), *desktop_);
    ASSERT_TRUE(wait_for_log(shown, log(), credits_settled));
    // Stopped while the key goes in, so that the pause cannot end before it arrives.
    shown.signal(SIGSTOP);
    const auto windows = windows_named("Drowsmere");
    ASSERT_EQ(windows.size(), 1u);
    desktop_->run("xdotool", {"windowfocus", std::to_string(windows[0]), "key", "F12"});
    shown.signal(SIGCONT);
    EXPECT_EQ(shown.wait_for_exit(), 1);

    std::vector<std::filesystem::path> saved;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
        if (entry.path().extension() == ".png") saved.push_back(entry.path());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].filename().string().rfind("drowsmere-", 0), 0u) << saved[0];
    EXPECT_EQ(slurp(saved[0]), slurp(folder_.path() / "frames" / last_frame)) << "byte for byte the export's PNG";
    const std::string err = shown.err();
    EXPECT_NE(err.find(saved[0].filename().string()), std::string::npos) << err;
}

TEST_F(WindowOnDesktop, AKeyPressEndsTheShowWithTheCredits) {
    Child shown("drowsmere", {"--pacing-log", log().string()}, folder_.path(), *desktop_);
    ASSERT_TRUE(wait_for_log(shown, log(), first_picture_shown));
    const auto windows = windows_named("Drowsmere");
    ASSERT_EQ(windows.size(), 1u);
    desktop_->run("xdotool", {"windowfocus", std::to_string(windows[0]), "key", "space"});
    EXPECT_EQ(shown.wait_for_exit(), 1);
    const std::string out = shown.out();
    EXPECT_EQ(out.rfind("Drowsmere v0.1\nBy Ostermin of Quillmarsh\n", 0), 0u) << out;
    EXPECT_NE(out.find("Not bad for 7 hours work ;)\n"), std::string::npos) << out;
}

TEST_F(WindowOnDesktop, ClosingTheWindowEndsTheProgramAtOnceWithItsOwnStatus) {
    Child shown("drowsmere", {"--pacing-log", log().string()}, folder_.path(), *desktop_);
    ASSERT_TRUE(wait_for_log(shown, log(), first_picture_shown));
    // Stopped while the close request goes in: the program cannot reach its
    // own end first, however slow this machine is.
    shown.signal(SIGSTOP);
    const auto windows = windows_named("Drowsmere");
    ASSERT_EQ(windows.size(), 1u);
    ASSERT_TRUE(ask_window_to_close(desktop_->display(), windows[0]));
    shown.signal(SIGCONT);
    EXPECT_EQ(shown.wait_for_exit(), host::status_window_closed);
    EXPECT_EQ(shown.err(), "");
}

TEST_F(WindowOnDesktop, TheToolkitToursWindowCarriesItsNameAndClosesTheSameWay) {
    Child shown("toolkit-tour", {"--dir", DROWSMERE_ASSETS_DIR, "--pacing-log", log().string()}, folder_.path(),
                *desktop_);
    ASSERT_TRUE(wait_for_log(shown, log(), first_picture_shown)) << shown.err();
    shown.signal(SIGSTOP);
    EXPECT_TRUE(windows_named("Drowsmere").empty());
    const auto windows = windows_named("Drowsmere toolkit tour");
    ASSERT_EQ(windows.size(), 1u);
    ASSERT_TRUE(ask_window_to_close(desktop_->display(), windows[0]));
    shown.signal(SIGCONT);
    EXPECT_EQ(shown.wait_for_exit(), host::status_window_closed);
}

TEST_F(WindowOnDesktop, CtrlCInTheTerminalEndsTheProgramAtOnce) {
    Child shown("drowsmere", {"--pacing-log", log().string()}, folder_.path(), *desktop_);
    ASSERT_TRUE(wait_for_log(shown, log(), first_picture_shown));
    shown.signal(SIGSTOP);
    shown.signal(SIGINT);
    shown.signal(SIGCONT);
    EXPECT_EQ(shown.wait_for_exit(), host::status_interrupted_base + SIGINT);
}

TEST_F(WindowOnDesktop, PlaysBesideTheFrameExportOnTheRealClock) {
    Child both("drowsmere", {"--window", "--frames", "frames", "--key-at", "0"}, folder_.path(), *desktop_);
    EXPECT_EQ(both.wait_for_exit(), 1);
    const std::string index = slurp(folder_.path() / "frames" / "frames.csv");
    EXPECT_EQ(index.rfind("file,retrace,time_ms,mode\n", 0), 0u) << index;
    EXPECT_NE(index.find(",03h\n"), std::string::npos) << "the credits are recorded too";
}

TEST_F(WindowOnDesktop, APacingLogThatCannotBeWrittenStopsBeforeTheProgramRuns) {
    Child shown("drowsmere", {"--pacing-log", (folder_.path() / "missing" / "pacing.csv").string()}, folder_.path(), *desktop_);
    EXPECT_EQ(shown.wait_for_exit(), host::status_front_end);
    EXPECT_EQ(shown.out(), "");
    EXPECT_NE(shown.err().find("pacing.csv"), std::string::npos);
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
        // The test's runner passes no desktop on: there is none.
        const auto o = testing_support::run_command("drowsmere", folder.path(), c.arguments);
        EXPECT_EQ(o.status, c.status) << testing::PrintToString(c.arguments);
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        EXPECT_EQ(o.out, "") << "the program never started";
    }
}

}  // namespace
