/*
 * Resets the guest between tests by handing over to pc::reload_guest_globals.
 */
#include "support/fresh_guest.h"

#include "pc/guest_globals.h"

namespace testing_support {

void fresh_guest_state() { pc::reload_guest_globals(); }

}  // namespace testing_support
