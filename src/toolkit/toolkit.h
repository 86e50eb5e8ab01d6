#pragma once
// The whole mode-13h toolkit, for a program that wants all of it:
//   #include <drowsmere/toolkit.h>
// Every name is in namespace drowsmere; docs/toolkit.md describes each call.
#include "toolkit/clipped_draw.h"
#include "toolkit/clipped_sprite.h"
#include "toolkit/draw.h"
#include "toolkit/file_probe.h"
#include "toolkit/frame_buffer.h"
#include "toolkit/hardware.h"
#include "toolkit/keys.h"
#include "toolkit/palette_fades.h"
#include "toolkit/picture.h"
#include "toolkit/picture_load.h"
#include "toolkit/random.h"
#include "toolkit/sprite.h"
#include "toolkit/surface.h"
#include "toolkit/surface_copy.h"
#include "toolkit/transitions.h"
