/*
 * Copies a picture's pixels to the start of the double buffer's allocated block.
 */
#include "show/picture_stage.h"

#include <cstring>

#include "toolkit/frame_buffer.h"

namespace show {

using namespace drowsmere;

void picture_to_dbuf(const Picture* picture) { std::memcpy(double_buffer.block, picture->pixels, picture_pixel_count); }

}  // namespace show
