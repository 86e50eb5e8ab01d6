#pragma once
// Every test starts from the guest as it is when the program is loaded: the
// globals of the PC, the toolkit, the effects and the show as the program's
// data gives them, and no stop request left over from an earlier run. The
// test binary's own main (support/test_main.cpp) does this before each test,
// whatever its order, repeat or fixture; a test that runs several programs in
// turn (a table of cases) calls fresh_guest_state() between them.
//
// Each guest global registers its own reset where it is defined
// (pc/guest_globals.h); there is no list of them here to keep up.
namespace testing_support {

// Puts every guest global back to its load-time value and clears any stop request.
void fresh_guest_state();

}  // namespace testing_support
