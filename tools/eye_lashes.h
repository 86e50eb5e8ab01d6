#pragma once

// Eyelashes as tapered curved strokes laid over the tone field: long and
// dense along the upper lid, sweeping outwards, short and sparse below.

#include "tools/eye_scene.h"
#include "tools/tone_canvas.h"

namespace drowsmere::tools {

void draw_eyelashes(const EyeGeometry& eye, ToneCanvas& canvas);

}  // namespace drowsmere::tools
