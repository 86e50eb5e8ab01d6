#include "support/fresh_guest.h"

#include <optional>

#include "effects/scratch_buffer.h"
#include "effects/sine_table.h"
#include "pc/machine.h"
#include "toolkit/frame_buffer.h"
#include "toolkit/random.h"
#include "toolkit/sprite.h"
#include "toolkit/transitions.h"

namespace testing_support {
namespace {

using namespace drowsmere;
using namespace effects;

// Copies of the guest's mutable globals. Kept as copies of the values the
// program itself starts with, rather than a second list of initial values
// that could drift from the code's.
struct GuestGlobals {
    FrameBuffer double_buffer_copy;
    FrameBuffer scratch_buffer_copy;
    std::uint32_t random_state_copy;
    decltype(sine_table) sine_table_copy;
    std::uint16_t sprite_width_copy;
    std::uint16_t sprite_height_copy;
    TransitionPacing transition_pacing_copy;

    static GuestGlobals now() {
        return {double_buffer, scratch_buffer, random_state, sine_table,
                sprite_width,  sprite_height,  transition_pacing};
    }
    void restore() const {
        double_buffer = double_buffer_copy;
        scratch_buffer = scratch_buffer_copy;
        random_state = random_state_copy;
        sine_table = sine_table_copy;
        sprite_width = sprite_width_copy;
        sprite_height = sprite_height_copy;
        transition_pacing = transition_pacing_copy;
    }
};

std::optional<GuestGlobals>& at_load() {
    static std::optional<GuestGlobals> globals;
    return globals;
}

}  // namespace

void remember_guest_state_at_load() {
    if (!at_load()) at_load() = GuestGlobals::now();
}

void fresh_guest_state() {
    remember_guest_state_at_load();
    at_load()->restore();
    pc::clear_stop_request();
}

}  // namespace testing_support
