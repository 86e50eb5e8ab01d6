#pragma once
// Tinted ramps: the picture in one hue, in light steps from black to white,
// like the show's own eye. Brightening one of them moves every pixel one
// step lighter along the same hue, where a full-colour palette sorted by
// lightness may jump between hues of equal lightness (a sky's blue, a leaf's
// green) while it brightens.
#include <optional>
#include <string_view>
#include <vector>

#include "picture/rgb_image.h"
#include "picture/show_picture.h"

namespace drowsmere::picture {

// own: the picture's own hues, one for each lightness (the mean of its
// pixels of that lightness), like our eye's ramp.
enum class Tone { colour, gray, sepia, blue, green, own };

// "colour", "gray" (or "grey"), "sepia", "blue", "green", "own"; nothing for other names.
std::optional<Tone> tone_named(std::string_view name);
inline constexpr std::string_view tone_names = "colour, gray, sepia, blue, green, own";
std::string_view name_of(Tone tone);

// picture_colours entries from black to white: every entry is lighter than
// the one before (at least one DAC step up, none down), with the tone's hue
// in between.
std::vector<Rgb6> tone_ramp(Tone tone);
// The same for Tone::own, from the picture it is for.
std::vector<Rgb6> own_tone_ramp(const RgbImage& picture);

// Each pixel takes its lightness's place on the ramp; libimagequant, with
// the ramp as its fixed palette, dithers between neighbouring steps.
ShowPicture quantize_tone(const RgbImage& fitted, Tone tone, bool dither);

}  // namespace drowsmere::picture
