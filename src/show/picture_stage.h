#pragma once
// The picture stage: "eye.dat" into a 64,000-byte destination, its palette into the DAC.
#include <cstdint>

#include "toolkit/picture.h"
#include "toolkit/picture_load.h"

namespace show {

inline constexpr const char* picture_file_name = "eye.dat";

void picture_to_dbuf(const drowsmere::Picture* picture);

}  // namespace show
