#include "show/picture_stage.h"

#include <cstring>

#include "toolkit/frame_buffer.h"

void picture_to_dbuf(const Picture* picture) { std::memcpy(double_buffer.block, picture->pixels, picture_pixel_count); }
