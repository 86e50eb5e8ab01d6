// The platform calls reach the machine a Boot made current, the one before
// it again once that Boot ends, and none at all plainly.
#include <gtest/gtest.h>

#include "pc/machine.h"

namespace {

TEST(CurrentMachine, IsTheLastBootedAndTheOneBeforeItOnceThatBootEnds) {
    pc::Machine outer{pc::MachineConfig{}};
    pc::Machine inner{pc::MachineConfig{}};
    pc::Boot outer_boot(outer);
    EXPECT_EQ(&pc::current_machine(), &outer);
    {
        pc::Boot inner_boot(inner);
        EXPECT_EQ(&pc::current_machine(), &inner);
    }
    EXPECT_EQ(&pc::current_machine(), &outer);
}

TEST(CurrentMachineDeathTest, APlatformCallWithNoMachineRunningSaysSoAndStops) {
    EXPECT_DEATH(pc::current_machine(), "a platform call was made with no machine running");
}

}  // namespace
