#pragma once

// The eye close-up as a tone field: for any point of the 320x200 frame, how
// light the picture is there (0 pupil black .. 1 highlight white). The
// palette supplies the colour of each tone, so the drawing only has to get
// light and shade right. Eyelashes are strokes and are laid on afterwards.

namespace drowsmere::tools {

// Lid outlines and eyeball placement, in frame pixels. The inner corner (by
// the nose) is on the left.
struct EyeGeometry {
    double inner_x = 30.0;
    double outer_x = 290.0;
    double inner_y = 92.0;
    double outer_y = 82.0;
    double upper_rise = 52.0;
    double lower_drop = 40.0;
    double upper_peak = 0.44;  // where along the opening each lid is furthest out
    double lower_peak = 0.56;
    double crease_gap = 20.0;  // fold of the upper lid above its margin

    double iris_x = 160.0;
    double iris_y = 80.0;
    double iris_radius = 47.0;
    double pupil_radius = 16.5;

    // 0 at the inner corner, 1 at the outer one.
    double along(double x) const { return (x - inner_x) / (outer_x - inner_x); }
    double upper_lid(double x) const;
    double lower_lid(double x) const;
    double crease(double x) const;
    bool in_opening(double x, double y) const;
};

double eye_tone(const EyeGeometry& eye, double x, double y);

}  // namespace drowsmere::tools
