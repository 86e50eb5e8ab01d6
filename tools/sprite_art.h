#pragma once

// The toolkit's sprite frames and the palette they are drawn in.

#include <cstdint>

#include "tools/pcx/pcx_writer.h"
#include "tools/sprite_canvas.h"

namespace drowsmere::tools {

// Palette entries the sprites use. 0 is black and, inside a frame, clear.
enum Ink : std::uint8_t {
    kClear = 0,
    kOutline = 1,
    kDarkGray = 2,
    kGray = 3,
    kLightGray = 4,
    kWhite = 5,
    kDarkRed = 6,
    kRed = 7,
    kGridGray = 8,
    kPink = 9,
    kBrown = 10,
    kOrange = 11,
    kDarkGold = 12,
    kGold = 13,
    kYellow = 14,
    kPaleYellow = 15,
    kDarkGreen = 16,
    kGreen = 17,
    kLightGreen = 18,
    kDarkBlue = 19,
    kBlue = 20,
    kCyan = 21,
    kPaleCyan = 22,
    kDarkPurple = 23,
    kPurple = 24,
    kLilac = 25,
    kTan = 26,
};

Palette make_sprite_palette();

inline constexpr int kCoinFrames = 8;
inline constexpr int kShipFrames = 8;
inline constexpr int kItemFrames = 8;

// A coin turning through half a revolution, frame 0 face-on; its two faces
// match, so frame 7 leads back into frame 0.
SpriteFrame coin_frame(int frame);
// The ship facing up (frame 0) and turning clockwise by 45 degrees a frame,
// its exhaust flickering.
SpriteFrame ship_frame(int frame);
// Static items: star, heart, gem, smiley, key, potion, mushroom, bomb.
SpriteFrame item_frame(int item);

}  // namespace drowsmere::tools
