// Globals put back as they were loaded, whatever a run did to them.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "pc/guest_globals.h"

namespace {

// Stand-ins for a program's globals, each with the registration the
// program's own files make beside theirs.
int counter = 7;
std::array<int, 3> table{1, 2, 3};
std::string text = "loaded";
// Each registration keeps the value its global holds at this point, so it must stay below that
// global: objects in one file are initialized in order of declaration.
const pc::LoadTimeValue counter_at_load{counter};
const pc::LoadTimeValue table_at_load{table};
const pc::LoadTimeValue text_at_load{text};

std::string reload_order;
// Both stay registered after a test ends, so a reload in any test here appends to the string.
const pc::OnGuestReload first{[] { reload_order += '1'; }};
const pc::OnGuestReload second{[] { reload_order += '2'; }};

TEST(GuestGlobals, EachReloadPutsBackTheValuesTheGlobalsWereLoadedWith) {
    // The second round shows that one reload leaves the kept values intact for the next.
    for (int run = 0; run < 2; ++run) {
        counter = 99 + run;
        table = {0, 0, run};
        text = "changed by the run";
        pc::reload_guest_globals();
        EXPECT_EQ(counter, 7);
        EXPECT_EQ(table, (std::array<int, 3>{1, 2, 3}));
        EXPECT_EQ(text, "loaded");
    }
}

TEST(GuestGlobals, ResetsRunInTheOrderTheyWereRegistered) {
    // The two reloads of the test above may already have left "1212" here.
    reload_order.clear();
    pc::reload_guest_globals();
    EXPECT_EQ(reload_order, "12");
}

TEST(GuestGlobals, KeepsWhatTheGlobalHeldWhenRegisteredAndStopsWithItsRegistration) {
    int global = 5;
    int resets = 0;
    {
        // The block ends both registrations while the locals they refer to are still alive.
        const pc::LoadTimeValue kept{global};
        const pc::OnGuestReload counted{[&resets] { ++resets; }};
        global = 6;
        pc::reload_guest_globals();
        EXPECT_EQ(global, 5);
        EXPECT_EQ(resets, 1);
    }
    global = 6;
    pc::reload_guest_globals();
    EXPECT_EQ(global, 6) << "a registration that is gone puts nothing back";
    EXPECT_EQ(resets, 1);
}

}  // namespace
