/*
 * Keeps its own copy of what the last differing scan-out held and compares each new one with it.
 * The copy is renewed only on a difference, so a run of identical frames costs a comparison and no
 * copying.
 */
#include "monitor/frame_change.h"

#include <algorithm>

#include "pc/text_cursor.h"
#include "pc/video_card.h"

namespace host {

bool FrameChange::changed(const pc::ScanOut& frame) {
    // The blink phase is passed over in mode_320x200x256, where a still picture would otherwise
    // count as changed at each blink.
    const bool same = seen_ && frame.mode == mode_ && *frame.palette == palette_ &&
                      std::equal(frame.memory.begin(), frame.memory.end(), memory_.begin(), memory_.end()) &&
                      frame.cursor_column == cursor_column_ && frame.cursor_row == cursor_row_ &&
                      (frame.mode == pc::mode_320x200x256 || pc::cursor_lit(frame.retrace) == cursor_lit_);
    if (same) return false;
    seen_ = true;
    mode_ = frame.mode;
    palette_ = *frame.palette;
    memory_.assign(frame.memory.begin(), frame.memory.end());
    cursor_column_ = frame.cursor_column;
    cursor_row_ = frame.cursor_row;
    cursor_lit_ = pc::cursor_lit(frame.retrace);
    return true;
}

}  // namespace host
