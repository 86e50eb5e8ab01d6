/*
 * Allocates, clears, presents and frees 320-wide images; the dbuf calls pass the shared
 * double_buffer to the general ones. The line count sizes a clear and the word count a present.
 * Allocate before clearing, as a clear does not check the block.
 */
#include "toolkit/frame_buffer.h"

#include <cstring>

#include "pc/guest_globals.h"
#include "pc/hardware_numbers.h"
#include "pc/platform.h"
#include "toolkit/hardware.h"

namespace drowsmere {

// The sizes describe a full screen even before allocation: 200 * 320 bytes are 32,000 words.
FrameBuffer double_buffer = {nullptr, 200, 32000};

namespace {
// The block belonged to the last run's memory; the next run allocates its own.
const pc::LoadTimeValue double_buffer_at_load{double_buffer};

constexpr std::uint32_t line_bytes = pc::screen_width;

}  // namespace

// Free any earlier block first: its pointer is overwritten, even on failure.
bool frame_buffer_alloc(FrameBuffer& buffer, std::uint16_t lines) {
    buffer.block = pc::dos_allocate((static_cast<std::uint32_t>(lines) + 1) * line_bytes);
    if (!buffer.block) return false;
    buffer.lines = lines;
    // The byte count is cut to 16 bits before halving: 204 lines give 32,640 words, but 205 wrap
    // to 64 bytes, or 32 words.
    buffer.words = static_cast<std::uint16_t>(static_cast<std::uint16_t>(lines * line_bytes) / 2);
    std::memset(buffer.block, 0, static_cast<std::size_t>(lines) * line_bytes);
    return true;
}

void frame_buffer_clear(const FrameBuffer& buffer, std::uint8_t index) {
    std::memset(buffer.block, index, static_cast<std::size_t>(buffer.lines) * line_bytes);
}

void frame_buffer_present(const FrameBuffer& buffer, const std::uint8_t* source) {
    // One block move; the wobble presents `screen` onto itself, hence memmove.
    std::memmove(screen, source, static_cast<std::size_t>(buffer.words) * 2);
}

void frame_buffer_free(const FrameBuffer& buffer) {
    if (buffer.block) pc::dos_release(buffer.block);
}

bool dbuf_alloc(std::uint16_t lines) { return frame_buffer_alloc(double_buffer, lines); }
void dbuf_clear(std::uint8_t index) { frame_buffer_clear(double_buffer, index); }
void dbuf_present(const std::uint8_t* source) { frame_buffer_present(double_buffer, source); }
void dbuf_free() { frame_buffer_free(double_buffer); }

}  // namespace drowsmere
