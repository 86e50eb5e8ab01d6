#pragma once
// Off-screen images 320 pixels wide, laid out like `screen`. The block holds
// one spare line beyond the image; clears and presents cover the image only.
#include <cstdint>

namespace drowsmere {

struct FrameBuffer {
    std::uint8_t* block;   // null until allocated; addressed by 16-bit offsets
    std::uint16_t lines;   // 320-pixel lines in use
    std::uint16_t words;   // 16-bit words a present copies: (lines * 320) / 2
};

extern FrameBuffer double_buffer;

// A block of (lines + 1) * 320 bytes from conventional memory, its image
// cleared to 0. False when no block can be had: `block` is then null and
// `lines` and `words` keep their values.
bool dbuf_alloc(std::uint16_t lines);
// Fills the image (lines * 320 bytes) with `index`. Needs an allocated block.
void dbuf_clear(std::uint8_t index);
// Copies double_buffer.words words from `source` (any 64 KiB window, `screen`
// included) to `screen`, without waiting for the retrace.
void dbuf_present(const std::uint8_t* source);
// Gives the block back, if there is one. The pointer is kept: a call through
// it still reaches conventional memory, which a later allocation may reuse.
void dbuf_free();

// The same operations on any frame buffer, for the other instances a program keeps.
bool frame_buffer_alloc(FrameBuffer& buffer, std::uint16_t lines);
void frame_buffer_clear(const FrameBuffer& buffer, std::uint8_t index);
void frame_buffer_present(const FrameBuffer& buffer, const std::uint8_t* source);
void frame_buffer_free(const FrameBuffer& buffer);

}  // namespace drowsmere
