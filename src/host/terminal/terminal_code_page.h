#pragma once
// The PC's character set (code page 437) in Unicode, so that the text page
// reads in a terminal as it did on the monitor: accented letters, line
// drawing, blocks, Greek and mathematical signs above 7Fh, and below 20h the
// small pictures the PC drew for control codes (faces, card suits, arrows).
#include <cstdint>

namespace host {

// What a terminal shows for the character `code` of a text page. 00h and 20h
// are spaces, 7Fh the small house, FFh a no-break space.
char32_t code_page_glyph(std::uint8_t code);

}  // namespace host
