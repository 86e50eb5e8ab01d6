#pragma once
// The one virtual PC a fuzzer's inputs all run on, current from the first
// input to the process's end: booting one per input would cost more than
// the code under test.
#include "pc/machine.h"

namespace fuzz {

inline pc::Machine& machine() {
    static pc::Machine instance;
    static pc::Boot boot(instance);
    return instance;
}

}  // namespace fuzz
