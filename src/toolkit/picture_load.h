#pragma once
// Reading a whole picture file the way a program wants it at start-up: into
// a 64,000-byte destination with its palette in the DAC, or a clear ending.
#include <cstdint>

#include "toolkit/picture.h"

namespace drowsmere {

// Like picture_alloc, but silent, and it tells the caller whether the block was had.
bool picture_try_alloc(Picture* picture);
// Loads the PCX file `name` from the current folder into `destination` (64,000
// bytes) and its palette into the DAC. A file that cannot be opened prints
// "NAME not found", sets text mode and ends the program with status 1; a
// picture block that cannot be had ends it with status 2.
void load_picture_into(const char* name, std::uint8_t* destination);

}  // namespace drowsmere
