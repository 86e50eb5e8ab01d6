// The page's display driven by a page of the test's own: a clock that moves
// only when the program sleeps, and events at set times. Whatever the page
// does, the pictures are the machine's, each given to the page no sooner
// than its retrace's time and at it; a pause holds them; a stop stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>
#include <stdexcept>
#include <utility>
#include <string>
#include <vector>

#include "pc/guest_globals.h"
#include "pc/hardware_numbers.h"
#include "pc/machine.h"
#include "pc/timeline.h"
#include "show/show.h"
#include "support/guest_run.h"
#include "run/program_info.h"
#include "web/page_bridge.h"
#include "web/page_run.h"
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
    std::uint64_t picture = 0;  // a hash of its pixels
};

// The program's word that the paused show stands at a retrace.
struct Held {
    std::uint64_t retrace, furthest;
    std::uint32_t serial;
    std::size_t presented;  // how many pictures had come by then
};

struct FakePage {
    double now = start_ms;
    std::deque<web::page::Event> events;  // in the order of their times
    std::vector<Presented> presented;
    std::vector<Held> held;
    pc::KeyLog keys;  // the PC's key log as the run ended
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

// --- going back -------------------------------------------------------------

using web::page::EventKind;

int show_entry() { show::main(); }
const drowsmere::ProgramInfo the_show{"drowsmere", "", "Drowsmere", &show_entry};

web::page::Event page_event(EventKind kind, double after_start_ms, std::int64_t amount = 0, std::uint32_t serial = 0,
                            std::string code = "") {
    return {kind, start_ms + after_start_ms, std::move(code), 0, amount, serial};
}

// Keeps the key log of the machine whose run ends.
class KeyLogKeeper final : public pc::Display {
public:
    explicit KeyLogKeeper(pc::KeyLog& out) : out_(out) {}
    void attached(pc::Machine& machine) override { machine_ = &machine; }
    void scan_out(const pc::ScanOut&) override {}
    void finish(int) override { out_ = machine_->keyboard().log(); }

private:
    pc::KeyLog& out_;
    pc::Machine* machine_ = nullptr;
};

// The show on the page as the page's entry plays it, going back and all;
// `keys` are what each machine's keyboard replays on its own.
FakePage play_on_page(std::vector<web::page::Event> events, const pc::KeyLog& keys = {}) {
    FakePage page;
    page.events.assign(events.begin(), events.end());
    fake_page = &page;
    pc::reload_guest_globals();
    pc::MachineConfig config;
    config.current_directory = DROWSMERE_ASSETS_DIR;
    web::WebDisplay display(start_ms);
    KeyLogKeeper keeper(page.keys);
    web::run_on_page(the_show, config, [&](pc::Machine& machine) {
        machine.keyboard().replay(keys);
        machine.attach(keeper);
    }, display);
    fake_page = nullptr;
    pc::clear_stop_request();
    return page;
}

// The picture the page shows at `retrace`: the last that came by then.
const Presented& picture_at(const FakePage& page, std::uint64_t retrace) {
    const auto later = std::find_if(page.presented.begin(), page.presented.end(),
                                    [&](const Presented& p) { return p.retrace > retrace; });
    EXPECT_NE(later, page.presented.begin()) << "no picture by retrace " << retrace;
    return *std::prev(later);
}

const Held& answer_to(const FakePage& page, std::uint32_t serial) {
    const auto found = std::find_if(page.held.begin(), page.held.end(), [&](const Held& h) { return h.serial == serial; });
    if (found == page.held.end()) throw std::runtime_error("no answer to command " + std::to_string(serial));
    return *found;
}

std::vector<std::pair<std::uint64_t, std::uint64_t>> pictures_after(const FakePage& page, std::size_t from) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
    for (std::size_t i = from; i < page.presented.size(); ++i)
        out.emplace_back(page.presented[i].retrace, page.presented[i].picture);
    return out;
}

std::vector<std::pair<std::uint64_t, std::uint64_t>> pictures_after_retrace(const FakePage& page,
                                                                            std::uint64_t retrace) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
    for (const Presented& p : page.presented)
        if (p.retrace > retrace) out.emplace_back(p.retrace, p.picture);
    return out;
}

TEST(WebDisplayGoingBack, ShowsThePictureOfTheRetraceWantedAndThenPlaysOnAsBefore) {
    const FakePage plain = play_on_page({});
    const FakePage page = play_on_page({
        page_event(EventKind::pause, 3000, 0, 1),
        page_event(EventKind::seek_by, 3100, -100, 2),
        page_event(EventKind::seek_by, 3200, -1, 3),
        page_event(EventKind::seek_to, 3300, 7, 4),
        page_event(EventKind::seek_by, 3400, 150, 5),
        page_event(EventKind::resume, 3500),
    });
    ASSERT_TRUE(page.ended.has_value());
    EXPECT_EQ(*page.ended, 1);
    const std::uint64_t paused_at = answer_to(page, 1).retrace;
    ASSERT_GT(paused_at, 150u);
    // The run had reached the retrace it is paused at, or ran on a little
    // through pictures that were the same (50 ms, under 4 retraces).
    EXPECT_GE(answer_to(page, 1).furthest, paused_at);
    EXPECT_LE(answer_to(page, 1).furthest, paused_at + 4);
    struct Expected {
        std::uint32_t serial;
        std::uint64_t retrace;
    };
    for (const Expected& seek : {Expected{2, paused_at - 100}, Expected{3, paused_at - 101}, Expected{4, 7},
                                 Expected{5, 157}}) {
        const Held& held = answer_to(page, seek.serial);
        EXPECT_EQ(held.retrace, seek.retrace) << seek.serial;
        ASSERT_GT(held.presented, 0u);
        const Presented& shown = page.presented[held.presented - 1];
        const Presented& expected = picture_at(plain, seek.retrace);
        EXPECT_EQ(shown.retrace, expected.retrace) << "at retrace " << seek.retrace;
        EXPECT_EQ(shown.picture, expected.picture) << "at retrace " << seek.retrace;
        // Going back and forth without a key keeps what the run had reached.
        EXPECT_EQ(held.furthest, answer_to(page, 1).furthest) << seek.serial;
    }
    // Gone on from retrace 157, the show is the same show to its end.
    EXPECT_EQ(pictures_after(page, answer_to(page, 5).presented), pictures_after_retrace(plain, 157));
}

TEST(WebDisplayGoingBack, SeeksPastWhereTheShowHasBeenAndBackShowTheirRetracesPictures) {
    const FakePage plain = play_on_page({});
    const FakePage page = play_on_page({
        page_event(EventKind::pause, 1000, 0, 1),
        page_event(EventKind::seek_by, 1100, 300, 2),
        page_event(EventKind::seek_by, 1200, 1, 3),
        page_event(EventKind::seek_by, 1300, -2, 4),
        page_event(EventKind::seek_by, 1400, -250, 5),
        page_event(EventKind::seek_by, 1500, 251, 6),
        page_event(EventKind::resume, 1600),
    });
    const std::uint64_t paused_at = answer_to(page, 1).retrace;
    std::uint64_t reached = paused_at;
    struct Expected {
        std::uint32_t serial;
        std::uint64_t retrace;
    };
    for (const Expected& seek : {Expected{2, paused_at + 300}, Expected{3, paused_at + 301},
                                 Expected{4, paused_at + 299}, Expected{5, paused_at + 49},
                                 Expected{6, paused_at + 300}}) {
        const Held& held = answer_to(page, seek.serial);
        EXPECT_EQ(held.retrace, seek.retrace) << seek.serial;
        reached = std::max(reached, seek.retrace);
        EXPECT_GE(held.furthest, reached) << seek.serial;
        ASSERT_GT(held.presented, 0u);
        const Presented& shown = page.presented[held.presented - 1];
        EXPECT_EQ(shown.retrace, picture_at(plain, seek.retrace).retrace) << "at retrace " << seek.retrace;
        EXPECT_EQ(shown.picture, picture_at(plain, seek.retrace).picture) << "at retrace " << seek.retrace;
    }
    EXPECT_EQ(pictures_after(page, answer_to(page, 6).presented), pictures_after_retrace(plain, paused_at + 300));
}

TEST(WebDisplayGoingBack, TheKeysBeforeTheRetraceWantedAreGivenAgainAtTheirRetraces) {
    const FakePage plain = play_on_page({});
    const FakePage keyed = play_on_page({page_event(EventKind::key, 1500, 0, 0, "Space")});
    const FakePage page = play_on_page({
        page_event(EventKind::key, 1500, 0, 0, "Space"),
        page_event(EventKind::pause, 1800, 0, 1),
        page_event(EventKind::seek_by, 1900, -12, 2),
        page_event(EventKind::resume, 2000),
    });
    const Held& held = answer_to(page, 2);
    ASSERT_GT(held.presented, 0u);
    // The key came at 1.5 s, retrace 106: the retrace wanted comes after it,
    // and the key made a difference by then.
    ASSERT_GT(held.retrace, 110u);
    ASSERT_NE(picture_at(plain, held.retrace).picture, picture_at(keyed, held.retrace).picture);
    EXPECT_EQ(page.presented[held.presented - 1].picture, picture_at(keyed, held.retrace).picture);
    EXPECT_EQ(pictures_after(page, held.presented), pictures_after_retrace(keyed, held.retrace));
    ASSERT_FALSE(keyed.keys.events.empty());
    EXPECT_EQ(page.keys, keyed.keys);
    ASSERT_TRUE(page.ended.has_value());
    EXPECT_EQ(*page.ended, 1);
}

TEST(WebDisplayGoingBack, AKeyAfterGoingBackArrivesAtTheNextRetraceAndTheOldCourseIsGone) {
    // The first course has a key at 1.5 s; going back to retrace 50 and
    // typing there, the run is the one whose only key came at retrace 51.
    const FakePage page = play_on_page({
        page_event(EventKind::key, 1500, 0, 0, "Space"),
        page_event(EventKind::pause, 1800, 0, 1),
        page_event(EventKind::seek_to, 1900, 50, 2),
        page_event(EventKind::key, 2000, 0, 0, "Space"),
        page_event(EventKind::key_up, 2000, 0, 0, "Space"),
        page_event(EventKind::resume, 2100),
    });
    const pc::KeyLog at_51{{{51, true, pc::scan_space, ' '}, {51, false, pc::scan_space, 0}}};
    const FakePage replayed = play_on_page({}, at_51);
    const Held& went_back = answer_to(page, 2);
    EXPECT_EQ(went_back.retrace, 50u);
    EXPECT_GT(went_back.furthest, 110u);
    // The key's word: the slider now ends where the show stands.
    ASSERT_FALSE(page.held.empty());
    EXPECT_EQ(page.held.back().serial, 2u);
    EXPECT_EQ(page.held.back().furthest, 50u);
    EXPECT_EQ(pictures_after(page, went_back.presented), pictures_after_retrace(replayed, 50));
    EXPECT_EQ(page.keys, at_51);
    ASSERT_TRUE(page.ended.has_value());
    EXPECT_EQ(*page.ended, 1);
}

TEST(WebDisplayGoingBack, AKeyTypedWhilePausedComesAtTheRetraceAfterTheOneShown) {
    // Retraces 457 to 465 show the same picture, so the machine runs on
    // ahead of the page's clock there; paused in the midst, a key still
    // comes at the retrace after the one the show stands at.
    const FakePage page = play_on_page({
        page_event(EventKind::pause, 458.5 * retrace_ms, 0, 1),
        page_event(EventKind::key, 458.5 * retrace_ms + 200, 0, 0, "Space"),
        page_event(EventKind::resume, 458.5 * retrace_ms + 300),
    });
    const std::uint64_t standing = answer_to(page, 1).retrace;
    EXPECT_EQ(standing, 458u);
    ASSERT_FALSE(page.keys.events.empty());
    EXPECT_EQ(page.keys.events.front(), (pc::KeyEvent{standing + 1, true, pc::scan_space, ' '}));
    ASSERT_TRUE(page.ended.has_value());
    EXPECT_EQ(*page.ended, 1);
}

TEST(WebDisplayGoingBack, SeeksWhileTheShowPlaysDoNothing) {
    const FakePage plain = play_on_page({});
    const FakePage page = play_on_page({page_event(EventKind::seek_by, 2000, -50, 1),
                                        page_event(EventKind::seek_to, 2500, 3, 2)});
    EXPECT_TRUE(page.held.empty());
    EXPECT_EQ(pictures_after(page, 0), pictures_after(plain, 0));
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

void present(std::uint64_t retrace, double due_ms, int width, int height, std::span<const std::uint8_t> rgba) {
    // FNV-1a over the pixels and their size.
    std::uint64_t hash = 0xcbf29ce484222325u;
    const auto mix = [&](std::uint64_t byte) { hash = (hash ^ byte) * 0x100000001b3u; };
    mix(static_cast<std::uint64_t>(width));
    mix(static_cast<std::uint64_t>(height));
    for (const std::uint8_t byte : rgba) mix(byte);
    fake_page->presented.push_back({retrace, due_ms, fake_page->now, hash});
}

void held(std::uint64_t retrace, std::uint64_t furthest, std::uint32_t serial) {
    fake_page->held.push_back({retrace, furthest, serial, fake_page->presented.size()});
}

void ended(std::optional<int> status, std::string_view unseen_output) {
    fake_page->ended = status;
    fake_page->unseen_output = unseen_output;
}

std::optional<std::vector<std::uint8_t>> picture_file() { return std::nullopt; }
void picture_accepted() {}
void picture_refused(std::string_view) {}

}  // namespace web::page
