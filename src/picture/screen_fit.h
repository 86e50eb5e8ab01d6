#pragma once
// A picture fitted to the show's 320x200 screen. A VGA monitor shows those
// 320x200 pixels as a 4:3 picture, so a screen pixel is 1.2 times taller than
// wide; the picture is resampled (libswscale's Lanczos) so that it looks
// undistorted there.
#include "picture/rgb_image.h"

namespace drowsmere::picture {

inline constexpr int screen_width = 320;
inline constexpr int screen_height = 200;

enum class Fit {
    crop,  // fills the screen; what does not fit 4:3 is cut off
    pad,   // shows the whole picture, with black bars where it is not 4:3
};

// Which part a crop keeps of a picture taller than 4:3: a portrait's face is
// usually near its top. A picture wider than 4:3 always loses both sides evenly.
enum class Focus { top, centre, bottom };

// The part of the source used and where it lands on the screen.
struct FitGeometry {
    int source_x = 0, source_y = 0, source_width = 0, source_height = 0;
    int screen_x = 0, screen_y = 0, screen_width = 0, screen_height = 0;
};

FitGeometry fit_geometry(int width, int height, Fit fit, Focus focus = Focus::centre);

// The fewest eighths of its size a picture of width x height may be decoded
// at (1, 2, 4 or 8; each side rounded up, as libjpeg's scaled decoding does)
// and still hold, in the part either fit uses, least_reduction times the
// screen's pixels across and down. A scaled decoding drops each 8x8 block's
// finer frequencies on its own, a cruder filter than the resampler's: left
// to do most of the reduction it blurs and aliases fine texture (a cat's
// fur: 0.3 dB at the least scale holding twice the screen, 0.2 dB still at
// 3/8, which holds four times it; the halving above is as good as a
// full-size decode). So the resampler always does the last 4:1 or more.
// Either fit, so the decoder need not know which is chosen: crop always
// needs as much as pad or more.
inline constexpr int least_reduction = 4;
int decode_eighths(int width, int height);

// Always 320x200. Throws BadPicture if the resampler cannot be set up.
RgbImage fit_to_screen(const RgbImage& source, Fit fit, Focus focus = Focus::centre);

}  // namespace drowsmere::picture
