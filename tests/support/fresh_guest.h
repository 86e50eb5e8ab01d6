#pragma once
// Every test starts from the guest as it is when the program is loaded: the
// toolkit's, the effects' and the show's globals as the program's data gives
// them, and no stop request left over from an earlier run. The test binary's
// own main (support/test_main.cpp) does this before each test, whatever its
// order, repeat or fixture; a test that runs several programs in turn (a
// table of cases) calls fresh_guest_state() between them.
//
// A new global in src/pc, src/toolkit, src/effects, src/show or src/tour
// belongs in GuestGlobals (support/fresh_guest.cpp).
namespace testing_support {

// Takes the load-time values; called once, before the first test.
void remember_guest_state_at_load();
// Puts every guest global back to its load-time value and clears any stop request.
void fresh_guest_state();

}  // namespace testing_support
