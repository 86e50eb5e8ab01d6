#pragma once
// What the window's tests share: a virtual X desktop of their own, the
// program run on it as a child process, the window's contents as xwd dumps
// them, and the window's pacing log as it is being written.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/base/exit_status.h"
#include "host/window/window_display.h"
#include "host/window/window_hint.h"
#include "support/command_run.h"
#include "support/guest_run.h"
#include "support/picture_files.h"
#include "support/virtual_desktop.h"

namespace window_testing {

using namespace std::chrono_literals;
using testing_support::RunningCommand;
using testing_support::VirtualDesktop;

// Generous: nothing here may depend on how fast the machine is.
constexpr auto patience = 60s;

inline std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

using testing_support::read_png;
using testing_support::read_xwd;
using testing_support::Rgb;
using Picture = testing_support::RgbPicture;

// One line of the window's pacing log.
struct Retrace {
    std::uint64_t number = 0;
    bool presented = false;
    std::string mode;
    double ideal_ms = 0, arrival_ms = 0, unix_ms = 0;
};

// The log as written so far: under its working name while the program runs
// (FILE.XXXXXX.partial), under its own once the program has ended.
inline std::filesystem::path pacing_log_file(const std::filesystem::path& path) {
    std::error_code error;
    if (std::filesystem::exists(path, error)) return path;
    const std::string prefix = path.filename().string() + ".";
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && name.size() > prefix.size() + 8 && name.ends_with(".partial")) return entry.path();
    }
    return path;
}

struct PacingLog {
    std::vector<Retrace> retraces;
    std::optional<Retrace> end;  // the end line, once written
};

inline PacingLog read_whole_pacing_log(const std::filesystem::path& path) {
    PacingLog log;
    std::istringstream in(slurp(pacing_log_file(path)));
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream s(line);
        for (std::string cell; std::getline(s, cell, ',');) cells.push_back(cell);
        if (cells.size() != 6) break;  // a line still being written
        if (cells[0] == "end") {
            log.end = Retrace{0, false, "", 0, std::stod(cells[2]), std::stod(cells[5])};
            break;
        }
        log.retraces.push_back({std::stoull(cells[0]), !cells[3].empty(), cells[4], std::stod(cells[1]),
                                std::stod(cells[2]), std::stod(cells[5])});
    }
    return log;
}

inline std::vector<Retrace> read_pacing_log(const std::filesystem::path& path) {
    return read_whole_pacing_log(path).retraces;
}

// Waits until the log says what `ready` looks for, or the program ends.
template <typename Ready>
inline bool wait_for_log(RunningCommand& child, const std::filesystem::path& log, Ready ready) {
    const auto give_up = std::chrono::steady_clock::now() + patience;
    while (child.running() && std::chrono::steady_clock::now() < give_up) {
        if (ready(read_pacing_log(log))) return true;
        std::this_thread::sleep_for(2ms);
    }
    return false;
}

// The text-mode picture has been on screen, unchanged, for a few retraces:
// the credits are up and the program is in its pause after them.
inline bool credits_settled(const std::vector<Retrace>& log) {
    std::size_t last_present = log.size();
    for (std::size_t i = 0; i < log.size(); ++i)
        if (log[i].presented) last_present = i;
    return last_present < log.size() && log[last_present].mode == "03h" && log.size() - last_present > 3;
}

inline bool first_picture_shown(const std::vector<Retrace>& log) { return !log.empty() && log.front().presented; }

struct Area {
    int x, y, width, height;
};

// The corner of a window of `width` x `height` where any of its hints (the
// keys, paused, ended) may lie, for comparing the rest while one is shown.
inline Area hint_corner(int width, int height) {
    int left = width, top = height, right = 0, bottom = 0;
    for (const std::string& text : {host::running_hint(), host::paused_hint(999'999'999), host::ended_hint(255)}) {
        const host::PixelRect box = host::hint_box(text, width, height);
        left = std::min(left, box.x);
        top = std::min(top, box.y);
        right = std::max(right, box.x + box.width);
        bottom = std::max(bottom, box.y + box.height);
    }
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

inline bool inside(Area area, int x, int y) {
    return x >= area.x && y >= area.y && x < area.x + area.width && y < area.y + area.height;
}

// Empty when `window` shows `picture` in `area` and black around it; each
// pixel of the area shows the picture pixel under its centre (nearest).
// Otherwise where the first difference is, and how many there are. Pixels
// in `skipped` are not compared.
inline std::string mismatches(const Picture& window, const Picture& picture, Area area, Area skipped = {0, 0, 0, 0}) {
    int wrong = 0;
    std::string first;
    for (int y = 0; y < window.height; ++y) {
        for (int x = 0; x < window.width; ++x) {
            if (inside(skipped, x, y)) continue;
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
inline bool ask_window_to_close(const std::string& display, unsigned long window) {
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


// "... paused at retrace N (m:ss.cc) ..." -> N; empty when not paused.
inline std::optional<std::uint64_t> paused_retrace(const std::string& title) {
    const std::string marker = ": paused at retrace ";
    const auto at = title.find(marker);
    if (at == std::string::npos) return std::nullopt;
    return std::stoull(title.substr(at + marker.size()));
}

struct LoggedKey {
    std::uint64_t retrace = 0;
    std::string direction;  // "down" or "up"
    unsigned scan_code = 0, ascii = 0;
};

// The keys of a log, read from its text alone; empty and a failure when it
// is not one.
inline std::vector<LoggedKey> read_logged_keys(const std::filesystem::path& path) {
    std::istringstream in(slurp(path));
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "drowsmere-keys 1");
    std::vector<LoggedKey> keys;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream cells(line);
        LoggedKey key;
        cells >> key.retrace >> key.direction >> std::hex >> key.scan_code >> key.ascii;
        EXPECT_TRUE(cells && (key.direction == "down" || key.direction == "up")) << line;
        keys.push_back(key);
    }
    return keys;
}

// Each test on a desktop of its own, in a folder of its own holding eye.dat.
class DesktopFixture : public testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = testing_support::missing_desktop_tools({"Xvfb", "xdotool", "xwd"}); !missing.empty())
            GTEST_SKIP() << missing;
        desktop_.emplace();
        ASSERT_FALSE(desktop_->display().empty()) << "Xvfb did not start";
        std::filesystem::copy_file(std::filesystem::path(DROWSMERE_ASSETS_DIR) / "eye.dat", folder_.path() / "eye.dat");
    }

    // A program of the build on this test's desktop, in its folder.
    testing_support::CommandOptions on_desktop(testing_support::CommandOptions options = {}) const {
        options.limit = patience;
        return desktop_->on_it(options);
    }

    // The windows whose title is the program's name (`title`), followed by
    // its key hints or its state.
    std::vector<unsigned long> windows_named(const std::string& title) const {
        std::istringstream ids(desktop_->run("xdotool", {"search", "--name", "^" + title + "( [(]|: |$)"}));
        std::vector<unsigned long> found;
        for (unsigned long id; ids >> id;) found.push_back(id);
        return found;
    }

    std::filesystem::path log() const { return folder_.path() / "pacing.csv"; }

    // The frame export of the show with a key pressed at once, on the virtual
    // clock: its last frame is the credits. Returns its file name.
    std::string export_credits() const {
        RunningCommand exported("drowsmere", folder_.path(), {"--key-at", "0", "--frames", "frames"}, on_desktop());
        if (exported.wait().status != 1) return {};
        std::string last;
        std::istringstream index(slurp(folder_.path() / "frames" / "frames.csv"));
        for (std::string line; std::getline(index, line);) last = line.substr(0, line.find(','));
        return last;
    }

    // The show in a window with a key pressed at once, left at the credits
    // once the program has ended (the log is then whole): its one window.
    std::optional<unsigned long> window_left_at_the_credits(RunningCommand& shown) const {
        if (!wait_for_log(shown, log(), [&](const std::vector<Retrace>&) { return read_whole_pacing_log(log()).end.has_value(); }))
            return std::nullopt;
        const auto windows = windows_named("Drowsmere");
        if (windows.size() != 1) return std::nullopt;
        return windows[0];
    }

    RunningCommand show_in_a_window() const {
        return RunningCommand("drowsmere", folder_.path(), {"--window", "--key-at", "0", "--pacing-log", log().string()},
                              on_desktop());
    }

    std::optional<Picture> credits_as_exported() const {
        const std::string name = export_credits();
        if (name.empty()) return std::nullopt;
        return read_png(folder_.path() / "frames" / name);
    }

    std::string title_of(unsigned long window) const {
        std::string name = desktop_->run("xdotool", {"getwindowname", std::to_string(window)});
        while (!name.empty() && name.back() == '\n') name.pop_back();
        return name;
    }

    // Waits for a title that `ready` accepts; the last title seen.
    template <typename Ready>
    std::string wait_for_title(RunningCommand& child, unsigned long window, Ready ready) const {
        const auto give_up = std::chrono::steady_clock::now() + patience;
        std::string title;
        while (child.running() && std::chrono::steady_clock::now() < give_up) {
            title = title_of(window);
            if (ready(title)) break;
            std::this_thread::sleep_for(5ms);
        }
        return title;
    }

    // The window's contents now.
    std::optional<Picture> photograph(unsigned long window) const {
        return read_xwd(desktop_->run("xwd", {"-silent", "-id", std::to_string(window)}));
    }

    void press(unsigned long window, const std::string& key) const {
        desktop_->run("xdotool", {"windowfocus", std::to_string(window), "key", key});
    }

    testing_support::TempDir folder_;
    std::optional<VirtualDesktop> desktop_;
};

}  // namespace window_testing
