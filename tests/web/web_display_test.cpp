// The page's display driven by a page of the test's own: a clock that moves
// only when the program sleeps, and events at set times. Whatever the page
// does, the pictures are the machine's, each given to the page no sooner
// than its retrace's time and at it; a pause holds them; a stop stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/timeline.h"
#include "show/show.h"
#include "support/guest_run.h"
#include "web/page_bridge.h"
#include "web/web_display.h"
#include "support/vga_timing.h"

namespace {

using testing_support::retrace_ms;

// Derived from the VGA's dot clock, not from the code under test.
constexpr double start_ms = 1000.0;

struct Presented {
    std::uint64_t retrace;
    double due_ms;
    double at_ms;  // the page's clock when it came
};

struct FakePage {
    double now = start_ms;
    std::deque<web::page::Event> events;  // in the order of their times
    std::vector<Presented> presented;
    std::optional<std::optional<int>> ended;  // once ended: the status (none when stopped)
    std::string unseen_output;
    int sleeps = 0;
};

FakePage* fake_page = nullptr;

// Keeps the machine's time against the page's clock at every retrace.
class LeadRecorder final : public pc::Display {
public:
    void scan_out(const pc::ScanOut& frame) override {
        largest_lead_ms = std::max(largest_lead_ms, pc::timeline::to_milliseconds(frame.time) - (fake_page->now - start_ms));
    }
    double largest_lead_ms = -1e9;
};

class WebDisplayTest : public ::testing::Test {
protected:
    WebDisplayTest() : guest(config()), display(start_ms) {
        fake_page = &fake;
        guest.machine.attach(display);
        guest.machine.attach(recording);
        guest.machine.attach(lead);
    }
    ~WebDisplayTest() override { fake_page = nullptr; }

    static pc::MachineConfig config() {
        pc::MachineConfig c;
        c.current_directory = DROWSMERE_ASSETS_DIR;
        return c;
    }

    void event(web::page::EventKind kind, double at_ms, std::string code = "") {
        fake.events.push_back({kind, at_ms, std::move(code), 0});
    }

    // Plays the show to its end as the page's entry does.
    std::optional<int> play() {
        std::optional<int> status;
        pc::Boot boot(guest.machine);
        try {
            show::main();
        } catch (const pc::ProgramExit& exit) {
            status = exit.status;
            display.finish(exit.status);
        } catch (const pc::ProgramStopped&) {
            display.abandon();
        }
        return status;
    }

    std::vector<std::uint64_t> changed_retraces() const {
        std::vector<std::uint64_t> out;
        for (const auto& frame : recording.distinct_on_the_monitor()) out.push_back(frame.retrace);
        return out;
    }

    FakePage fake;
    testing_support::GuestMachine guest;
    web::WebDisplay display;
    testing_support::RecordingDisplay recording;
    LeadRecorder lead;
};

TEST_F(WebDisplayTest, EachNewPictureComesAtItsRetracesTimeAndTheEndAfterTheLastRetrace) {
    ASSERT_EQ(play(), 1);
    std::vector<std::uint64_t> shown;
    for (const Presented& p : fake.presented) shown.push_back(p.retrace);
    EXPECT_EQ(shown, changed_retraces());
    for (const Presented& p : fake.presented) {
        const double due = start_ms + static_cast<double>(p.retrace) * retrace_ms;
        EXPECT_NEAR(p.due_ms, due, 1e-6) << p.retrace;
        EXPECT_GE(p.at_ms, due - 1e-6) << p.retrace;
        EXPECT_LT(p.at_ms, due + 1.0) << p.retrace;  // nothing here makes the page late
    }
    // Retraces with nothing new are run through, but never far ahead of the page.
    EXPECT_LE(lead.largest_lead_ms, 50.0 + retrace_ms);
    EXPECT_LT(fake.sleeps, static_cast<int>(guest.machine.retraces_shown()));
    ASSERT_TRUE(fake.ended.has_value());
    EXPECT_EQ(*fake.ended, 1);
    EXPECT_GE(fake.now - start_ms, pc::timeline::to_milliseconds(guest.machine.now()) - 1e-6);
    EXPECT_EQ(fake.unseen_output, "");  // the credits were on the text screen
}

TEST_F(WebDisplayTest, APauseHoldsThePicturesAndTheShowGoesOnLaterByThePause) {
    event(web::page::EventKind::pause, start_ms + 2000);
    event(web::page::EventKind::resume, start_ms + 5000);
    ASSERT_EQ(play(), 1);
    for (const Presented& p : fake.presented) {
        EXPECT_FALSE(p.at_ms > start_ms + 2000 + 50 + retrace_ms && p.at_ms < start_ms + 5000) << p.retrace;
        const double due = start_ms + static_cast<double>(p.retrace) * retrace_ms;
        if (p.at_ms >= start_ms + 5000) {
            EXPECT_NEAR(p.due_ms, due + 3000, 1.0) << p.retrace;
        }
    }
    EXPECT_EQ(changed_retraces().size(), fake.presented.size());
}

TEST_F(WebDisplayTest, AKeyFromThePageEndsTheShowWithTheCredits) {
    event(web::page::EventKind::key, start_ms + 1500, "Space");
    ASSERT_EQ(play(), 1);
    ASSERT_TRUE(fake.ended.has_value());
    // The whole show takes 18 s; the key cuts it short, then the credits
    // stay for 20 ticks (1.1 s).
    EXPECT_LT(fake.now - start_ms, 1500 + 400 + 1100 + 200);
    EXPECT_EQ(guest.machine.video().mode(), 0x03);
}

TEST_F(WebDisplayTest, AStopEndsTheProgramWithoutAStatus) {
    event(web::page::EventKind::stop, start_ms + 700);
    EXPECT_EQ(play(), std::nullopt);
    ASSERT_TRUE(fake.ended.has_value());
    EXPECT_EQ(*fake.ended, std::nullopt);
    EXPECT_LT(fake.now, start_ms + 700 + 50 + retrace_ms);
    pc::clear_stop_request();
}

}  // namespace

// The page, as the test plays it.
namespace web::page {

double now_ms() { return fake_page->now; }

// Exactly as long as asked: a page that wakes on the dot.
void sleep_ms(double ms) {
    ++fake_page->sleeps;
    fake_page->now += std::max(ms, 0.0);
}

std::optional<Event> next_event() {
    if (fake_page->events.empty() || fake_page->events.front().at_ms > fake_page->now) return std::nullopt;
    Event event = fake_page->events.front();
    fake_page->events.pop_front();
    return event;
}

void present(std::uint64_t retrace, double due_ms, int, int, std::span<const std::uint8_t>) {
    fake_page->presented.push_back({retrace, due_ms, fake_page->now});
}

void held(std::uint64_t, std::uint64_t, std::uint32_t) {}

void ended(std::optional<int> status, std::string_view unseen_output) {
    fake_page->ended = status;
    fake_page->unseen_output = unseen_output;
}

std::optional<std::vector<std::uint8_t>> picture_file() { return std::nullopt; }
void picture_accepted() {}
void picture_refused(std::string_view) {}

}  // namespace web::page
