#pragma once
// Keeping a command the tests start on one processor, so that a run takes
// long enough, whatever the machine, for what shows only after a while
// (a recording's progress line) to show.
#include <sched.h>

namespace testing_support {

// Pins the calling thread, and what it starts from now on, to the first
// processor it may use. False when it could not.
inline bool pin_to_one_processor() {
    cpu_set_t allowed;
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return false;
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &one);
            break;
        }
    return ::sched_setaffinity(0, sizeof one, &one) == 0;
}

// One processor for as long as it lives, then the processors there were.
class OnOneProcessor {
public:
    OnOneProcessor() : restore_(::sched_getaffinity(0, sizeof saved_, &saved_) == 0 && pin_to_one_processor()) {}
    ~OnOneProcessor() {
        if (restore_) ::sched_setaffinity(0, sizeof saved_, &saved_);
    }
    OnOneProcessor(const OnOneProcessor&) = delete;
    OnOneProcessor& operator=(const OnOneProcessor&) = delete;

private:
    cpu_set_t saved_{};
    bool restore_ = false;
};

}  // namespace testing_support
