// Where a seek lands, and the keys a run is given again after going back.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "web/page_seek.h"
#include "support/vga_timing.h"

namespace {

using web::SeekKind;

TEST(PageSeek, ASecondIsTheWholeNumberOfRetracesNearestToOne) {
    // 25,175,000 / (800 x 449) = 70.086 retraces a second.
    const double per_second = 1000.0 / testing_support::retrace_ms;
    // The cast drops the fraction, so adding 0.5 first makes it round to the nearest: 70.586
    // becomes 70.
    EXPECT_EQ(web::retraces_per_second, static_cast<std::uint64_t>(per_second + 0.5));
    EXPECT_EQ(web::retraces_per_second, 70u);
}

TEST(PageSeek, LandsWhereAskedAndNeverBeforeTheFirstPicture) {
    constexpr auto lowest = std::numeric_limits<std::int64_t>::min();
    struct Case {
        std::uint64_t standing;
        SeekKind kind;
        std::int64_t amount;
        std::uint64_t lands;
    };
    // A seek by an amount adds it to the retrace stood at and a seek to one ignores that retrace,
    // and either is held at 1 or above: from 72 by -70 lands on 2, from 71 on 1, and from 30 the
    // sum of -40 is raised to 1. The lowest amount has no positive counterpart in 64 bits, so
    // stepping back by its size must not be done by plainly negating it.
    const Case cases[] = {
        {10, SeekKind::by, -1, 9},     {10, SeekKind::by, 1, 11},      {200, SeekKind::by, -70, 130},
        {200, SeekKind::by, 70, 270},  {30, SeekKind::by, -70, 1},     {70, SeekKind::by, -70, 1},
        {71, SeekKind::by, -70, 1},    {72, SeekKind::by, -70, 2},     {1, SeekKind::by, -1, 1},
        {0, SeekKind::by, 0, 1},       {0, SeekKind::by, 1, 1},        {5, SeekKind::by, lowest, 1},
        {500, SeekKind::to, 1, 1},     {500, SeekKind::to, 0, 1},      {500, SeekKind::to, -3, 1},
        {5, SeekKind::to, 900, 900},   {900, SeekKind::to, 899, 899},
    };
    for (const Case& c : cases)
        EXPECT_EQ(web::seek_target(c.standing, c.kind, c.amount), c.lands)
            << "from " << c.standing << (c.kind == SeekKind::to ? " to " : " by ") << c.amount;
}

// Every press carries the same ASCII code whatever its scan code, which is enough here because the
// events are only compared with each other.
pc::KeyEvent down(std::uint64_t retrace, std::uint8_t scan) { return {retrace, true, scan, 0x20}; }
pc::KeyEvent up(std::uint64_t retrace, std::uint8_t scan) { return {retrace, false, scan, 0}; }

// A span has no equality operator, so the events are copied into a vector before they are
// compared.
std::vector<pc::KeyEvent> copy(std::span<const pc::KeyEvent> keys) { return {keys.begin(), keys.end()}; }

TEST(PageSeek, TheScriptGivesEachKeyOnceAtOrAfterItsRetraceInOrder) {
    web::KeyScript script({down(3, 0x39), up(3, 0x39), down(10, 0x10), up(12, 0x10)});
    EXPECT_TRUE(script.take_due(2).empty());
    // Both events of retrace 3 come from one call, the press before the release. Asking for
    // retrace 3 again gives nothing, since a key handed out is not handed out twice.
    EXPECT_EQ(copy(script.take_due(3)), (std::vector{down(3, 0x39), up(3, 0x39)}));
    EXPECT_TRUE(script.take_due(3).empty());
    // A retrace passed without a look (none is skipped on the machine) still gives what was due.
    EXPECT_EQ(copy(script.take_due(11)), (std::vector{down(10, 0x10)}));
    // Looking at the rest does not use it up: the release at 12 is still given by the next call.
    EXPECT_EQ(copy(script.rest()), (std::vector{up(12, 0x10)}));
    EXPECT_EQ(copy(script.take_due(400)), (std::vector{up(12, 0x10)}));
    EXPECT_TRUE(script.rest().empty());
}

TEST(PageSeek, ANewKeyDropsOnlyWhatTheScriptHadStillToGive) {
    web::KeyScript script({down(3, 0x39), down(10, 0x10), up(12, 0x10)});
    (void)script.take_due(5);
    // Only the key at 3 has been given by retrace 5, so this drops the two events at 10 and 12.
    script.drop_rest();
    EXPECT_TRUE(script.rest().empty());
    EXPECT_TRUE(script.take_due(100).empty());
    // The run had again after that has the keys given so far and no others.
    pc::KeyLog so_far{{down(3, 0x39), down(7, 0x1E)}};
    EXPECT_EQ(web::keys_of_the_run(so_far, script), so_far.events);
}

TEST(PageSeek, TheRunHadAgainHasTheKeysSoFarThenThoseStillToCome) {
    web::KeyScript script({down(3, 0x39), down(10, 0x10), up(12, 0x10)});
    (void)script.take_due(10);
    const pc::KeyLog so_far{{down(3, 0x39), down(10, 0x10)}};
    // Only the part of the script not yet given is added to the log. Adding the whole script would
    // repeat the keys at 3 and 10.
    EXPECT_EQ(web::keys_of_the_run(so_far, script), (std::vector{down(3, 0x39), down(10, 0x10), up(12, 0x10)}));
    EXPECT_EQ(web::keys_of_the_run(so_far, web::KeyScript{}), so_far.events);
}

TEST(PageSeek, PictureChangesKnowTheLastChangeByAnyRetraceLookedAt) {
    web::PictureChanges changes;
    EXPECT_EQ(changes.known_until(), 0u);
    for (std::uint64_t retrace = 1; retrace <= 12; ++retrace) changes.record(retrace, retrace % 4 == 1);  // 1, 5, 9
    EXPECT_EQ(changes.known_until(), 12u);
    struct Case {
        std::uint64_t retrace, shows;
    };
    // A retrace that is no change itself answers with the nearest change before it, so 4 gives 1
    // and 8 gives 5. Zero means no change has come yet.
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{4, 1}, Case{5, 5}, Case{8, 5}, Case{9, 9}, Case{12, 9}})
        EXPECT_EQ(changes.last_change_by(c.retrace), c.shows) << c.retrace;
    EXPECT_TRUE(changes.changed_at(5));
    EXPECT_FALSE(changes.changed_at(6));
    // Looked at again on a run had again, a retrace keeps what was known.
    changes.record(6, true);
    // The change first recorded at 9 stands although this says there was none, just as 6 stays
    // unchanged above.
    changes.record(9, false);
    EXPECT_EQ(changes.last_change_by(8), 5u);
    EXPECT_EQ(changes.last_change_by(10), 9u);
}

TEST(PageSeek, PictureChangesForgetWhatCameAfterANewCourse) {
    web::PictureChanges changes;
    for (std::uint64_t retrace = 1; retrace <= 12; ++retrace) changes.record(retrace, retrace % 4 == 1);  // 1, 5, 9
    // The changes at 1 and 5 stay and the one at 9 goes, so 8 and 9 can then be recorded afresh
    // with other answers.
    changes.forget_after(7);
    EXPECT_EQ(changes.known_until(), 7u);
    EXPECT_FALSE(changes.changed_at(9));
    changes.record(8, true);
    changes.record(9, false);
    // Asking past the last retrace recorded, 9, still gives the last change known.
    EXPECT_EQ(changes.last_change_by(12), 8u);
    changes.forget_after(100);  // beyond what is known: nothing is forgotten
    EXPECT_EQ(changes.known_until(), 9u);
    EXPECT_EQ(changes.last_change_by(9), 8u);
}

}  // namespace
