#include "effects/scratch_buffer.h"

#include "pc/guest_globals.h"

namespace effects {

using namespace drowsmere;

FrameBuffer scratch_buffer = {nullptr, 200, 32000};

namespace {
// The block belonged to the last run's memory; the next run allocates its own.
const pc::LoadTimeValue scratch_buffer_at_load{scratch_buffer};
}  // namespace

bool scratch_alloc(std::uint16_t lines) { return frame_buffer_alloc(scratch_buffer, lines); }
void scratch_clear(std::uint8_t index) { frame_buffer_clear(scratch_buffer, index); }
void scratch_present(const std::uint8_t* source) { frame_buffer_present(scratch_buffer, source); }
void scratch_free() { frame_buffer_free(scratch_buffer); }

}  // namespace effects
