#pragma once
// The picture stage: "eye.dat" into a 64,000-byte destination, its palette into the DAC.
#include <cstdint>

#include "toolkit/picture.h"

inline constexpr const char* picture_file_name = "eye.dat";

void load_picture_into(const char* name, std::uint8_t* destination);
// Like picture_alloc, but silent, and it tells the caller whether the block was had.
bool picture_try_alloc(Picture* picture);
void picture_to_dbuf(const Picture* picture);
