#pragma once
// The whole mode-13h toolkit, for a program that wants all of it:
//   #include <drowsmere/toolkit.h>
// Every name is in namespace drowsmere; docs/toolkit.md describes each call.
#include "toolkit/draw.h"
#include "toolkit/frame_buffer.h"
#include "toolkit/hardware.h"
#include "toolkit/picture.h"
#include "toolkit/picture_load.h"
#include "toolkit/random.h"
#include "toolkit/sprite.h"
#include "toolkit/transitions.h"
