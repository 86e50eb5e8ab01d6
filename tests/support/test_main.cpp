// The test binary's entry: GoogleTest's, plus a fresh guest for every test
// (support/fresh_guest.h), so the binary passes run directly, shuffled or
// repeated, not only one test per process under CTest; and never the user's
// desktop, whoever starts it: a test that needs one starts its own.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/fresh_guest.h"

namespace {

class FreshGuestForEachTest final : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { testing_support::fresh_guest_state(); }
};

}  // namespace

int main(int argc, char** argv) {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshGuestForEachTest);
    return RUN_ALL_TESTS();
}
