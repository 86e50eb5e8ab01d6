#pragma once
// The tone a photo is given for the show when none is asked for: the one
// that holds up through the whole show, the still picture and its
// brightening alike.
//
// Full colour is the truer still picture, but its palette is sorted by
// lightness alone, so brightening a pixel (its index up by one a frame) can
// walk it into the entries of other hues that are about as light: a red suit
// turns pink, a cup gets lilac speckle. The own tone is one hue at each
// lightness and brightens along it. So colour is kept unless its hues drift
// through the brightening more than most_colour_drift, then own.
#include "picture/rgb_image.h"
#include "picture/show_picture.h"
#include "picture/tone_ramp.h"

namespace drowsmere::picture {

// Brightening steps the drift is judged over: an eighth of the stage, about
// a fifth of a second, long enough for a hue change to be seen as one.
inline constexpr int drift_steps = 4;
// In CIE a*b* units. Measured on photos: a palette with no hue at all (the
// gray ramp) drifts 2.2, the DAC's own single steps; the own tone 2.3 to
// 3.2; colour 11 to 22 on colourful photos, where the hues are seen to
// change, and 4.6 on a nearly black one, where they are not.
inline constexpr double most_colour_drift = 8.0;

// The mean distance in a*b* between the colour each pixel of the brightened
// rows shows and the one it shows `steps` brightening steps later (the
// palette entry `steps` above its own): how far its hue moves, whatever its
// lightness does.
double hue_drift(const ShowPicture& picture, int steps = drift_steps);

struct ToneChoice {
    Tone tone;            // colour or own
    double colour_drift;  // colour's hue_drift, which chose it
};

struct ChosenTone {
    ShowPicture picture;
    ToneChoice choice;
};

ChosenTone choose_show_tone(const RgbImage& fitted, bool dither);

}  // namespace drowsmere::picture
