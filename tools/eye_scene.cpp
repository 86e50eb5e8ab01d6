#include "tools/eye_scene.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/tone_noise.h"

namespace drowsmere::tools {
namespace {

constexpr double kPi = std::numbers::pi;

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

double smoothstep(double edge0, double edge1, double x) {
    const double t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0 - 2.0 * t);
}

double gauss(double d, double width) { return std::exp(-(d * d) / (width * width)); }

// Moves `peak` to the middle of 0..1 so a sine arch bulges there.
double skew(double t, double peak) { return std::pow(clamp01(t), std::log(0.5) / std::log(peak)); }

double baseline(const EyeGeometry& eye, double t) { return eye.inner_y + (eye.outer_y - eye.inner_y) * t; }

// Lid margins end at the corners; let them die out just past them.
double margin_window(double t) { return smoothstep(-0.04, 0.01, t) * smoothstep(1.04, 0.99, t); }

double skin_texture(double x, double y) {
    return 0.028 * fractal_noise(x / 9.0, y / 7.0, 4, 11) + 0.014 * fractal_noise(x / 1.3, y / 1.3, 2, 23);
}

// How strongly the lid fold shows at x: it flattens out past both corners.
double fold_strength(const EyeGeometry& eye, double x) {
    const double t = eye.along(x);
    return 0.55 + 0.45 * smoothstep(-0.10, 0.10, t) * smoothstep(1.10, 0.92, t);
}

// Skin above the upper lid margin: the rounded mobile lid, its fold, and the
// brow bone catching the light towards the top.
double upper_skin(const EyeGeometry& eye, double x, double y) {
    const double margin = eye.upper_lid(x);
    const double fold = eye.crease(x);
    const double t = eye.along(x);
    const double strength = fold_strength(eye, x);

    // Lid skin bulges over the eyeball: lit across its middle, more so
    // towards the inner side where the light comes from.
    const double u = clamp01((margin - y) / std::max(1.0, margin - fold));
    double lid = 0.58 + 0.06 * std::sin(kPi * std::pow(u, 0.8)) + 0.03 * (1.0 - t);
    lid += 0.04 * gauss(u - 0.45, 0.25) * gauss(t - 0.4, 0.3);

    const double above = fold - y;
    const double brow = 0.56 + 0.14 * smoothstep(0.0, 36.0, above) - 0.04 * t;

    const double w = smoothstep(-2.0, 2.0, above);
    double tone = lid * (1.0 - w) + brow * w;
    // The fold hangs over the crease: deep shade in it, a soft one under it.
    tone -= strength * (0.22 * gauss(above + 0.5, 2.2) + 0.10 * gauss(above + 4.0, 4.0));
    // The socket under the brow sinks in most towards the nose.
    tone -= 0.06 * gauss(above - 10.0, 10.0) * gauss(t - 0.2, 0.35);
    // Lid margin seen edge-on just under the lashes.
    tone -= 0.30 * gauss(margin - y, 2.2) * margin_window(t);
    return tone;
}

// Skin below the lower lid: a wet rim, the lid margin, then the lower lid
// and the start of the cheek.
double lower_skin(const EyeGeometry& eye, double x, double y) {
    const double below = y - eye.lower_lid(x);
    const double t = eye.along(x);
    double tone = 0.58 + 0.07 * smoothstep(25.0, 70.0, below) + 0.03 * (1.0 - t);
    // Lower lid puffs out a little, then the tear trough shades.
    tone += 0.04 * gauss(below - 9.0, 6.0);
    tone -= 0.10 * gauss(below - 24.0, 9.0) * (0.5 + 0.5 * gauss(t - 0.3, 0.4));
    // Waterline: pink, wet, with a thin glint along its edge.
    tone -= 0.12 * gauss(below - 1.8, 1.6) * margin_window(t);
    tone += 0.14 * gauss(below - 0.6, 0.7) * margin_window(t);
    return tone;
}

// Darker skin towards the nose bridge and beyond the outer corner.
double face_falloff(const EyeGeometry& eye, double x, double y) {
    const double t = eye.along(x);
    double shade = 0.12 * smoothstep(0.08, -0.16, t) * (0.6 + 0.4 * smoothstep(40.0, 110.0, y));
    shade += 0.06 * smoothstep(0.95, 1.25, t);
    return shade;
}

double skin_tone(const EyeGeometry& eye, double x, double y) {
    const double upper = eye.upper_lid(x);
    const double lower = eye.lower_lid(x);
    // Where the lids meet, blend the two skins so no seam runs off the corners.
    const double half = 5.0 * smoothstep(6.0, 0.0, lower - upper);
    double tone;
    if (half > 0.1) {
        const double w = smoothstep(-half, half, y - 0.5 * (upper + lower));
        tone = upper_skin(eye, x, y) * (1.0 - w) + lower_skin(eye, x, y) * w;
    } else {
        tone = y <= upper ? upper_skin(eye, x, y) : lower_skin(eye, x, y);
    }
    return tone - face_falloff(eye, x, y) + skin_texture(x, y);
}

// Iris at normalised radius r (1 = limbus) and angle theta (0 = towards the
// outer corner, y pointing down).
double iris_tone(const EyeGeometry& eye, double r, double theta) {
    const double pupil = eye.pupil_radius / eye.iris_radius;
    const double q = (r - pupil) / (1.0 - pupil);  // 0 at the pupil, 1 at the rim
    const double around = (theta + kPi) / (2.0 * kPi);

    // The collarette zig-zags around the inner third.
    const double collarette =
        0.30 + 0.035 * std::sin(theta * 13.0) + 0.03 * fractal_noise(around * 24.0, 0.0, 2, 71, 24);

    double tone;
    if (q < collarette) {
        tone = 0.21 + 0.10 * smoothstep(0.0, collarette, q);
    } else {
        tone = 0.27 - 0.06 * smoothstep(collarette, 1.0, q);
    }
    tone += 0.10 * gauss(q - collarette, 0.035);
    // Pupillary ruff: the dark frill at the pupil's edge.
    tone -= 0.14 * gauss(q, 0.05);

    // Radial fibres: noise stretched along the radius, fine across it.
    // A slow wobble of the angle makes the fibres wave a little.
    const double wave = 0.004 * fractal_noise(around * 12.0, q * 3.0, 2, 29, 12);
    const double coarse = fractal_noise((around + wave) * 120.0, q * 1.8, 3, 31, 120);
    const double fine = fractal_noise((around + wave) * 300.0, q * 3.0, 2, 37, 300);
    const double fibre_strength = 0.6 + 0.4 * smoothstep(0.0, 0.4, q);
    // Light fibres stand out as ridges, so lift the bright side harder.
    const double ridges = coarse > 0.0 ? 0.16 * coarse : 0.09 * coarse;
    tone += fibre_strength * (ridges + 0.07 * fine);

    // Concentric furrows in the outer zone.
    tone -= 0.04 * gauss(q - 0.62, 0.03) + 0.04 * gauss(q - 0.78, 0.025);

    // Crypts: dark pits on both sides of the collarette.
    const double crypt_field = value_noise(around * 40.0, q * 9.0, 53, 40);
    tone -= 0.16 * smoothstep(0.70, 0.85, crypt_field) * gauss(q - collarette, 0.18);

    // Light entering from the upper left pools on the lower right of the iris.
    const double caustic = std::max(0.0, std::cos(theta - kPi / 4.0));
    tone += 0.13 * caustic * caustic * smoothstep(0.15, 0.85, q);

    // Dark limbal ring.
    tone -= 0.20 * smoothstep(0.78, 1.0, q);
    return tone;
}

double sclera_tone(const EyeGeometry& eye, double x, double y) {
    const double t = eye.along(x);
    const double hx = (x - eye.iris_x) / 135.0;
    const double vy = (y - eye.iris_y) / 60.0;
    double tone = 0.95 - 0.22 * hx * hx - 0.06 * vy * vy - 0.03 * hx;
    // Pinker and deeper towards both corners.
    tone -= 0.10 * smoothstep(0.16, 0.0, t) + 0.08 * smoothstep(0.86, 1.0, t);
    tone += 0.012 * fractal_noise(x / 6.0, y / 6.0, 3, 91);

    // A few faint vessels reaching in from the corners.
    const double veins = fractal_noise(x / 20.0, y / 7.0, 4, 97);
    const double vessel = gauss(veins, 0.035) * smoothstep(0.42, 0.95, std::abs(hx) + 0.2 * vy * vy);
    tone -= 0.07 * vessel;

    // The iris darkens the white right around it.
    const double r = std::hypot(x - eye.iris_x, y - eye.iris_y) / eye.iris_radius;
    tone -= 0.07 * gauss(r - 1.0, 0.12);
    return tone;
}

double caruncle(const EyeGeometry& eye, double x, double y, double tone) {
    // Pink mound filling the inner corner, with the fold of the conjunctiva
    // beside it.
    const double cx = eye.inner_x + 13.0;
    const double cy = baseline(eye, 0.05) + 1.0;
    const double d = std::hypot((x - cx) / 15.0, (y - cy) / 11.0);
    if (d < 1.0) {
        double pink = 0.47 + 0.07 * (1.0 - d) - 0.05 * (y - cy) / 11.0 +
                      0.04 * fractal_noise(x / 2.5, y / 2.5, 2, 61);
        pink += 0.22 * gauss(std::hypot(x - cx + 4.0, y - cy + 3.0), 1.3);  // wet glint
        tone += (pink - tone) * smoothstep(1.0, 0.6, d);
    }
    const double plica = std::abs(x - (cx + 14.0 + 0.15 * (y - cy)));
    tone -= 0.08 * gauss(plica, 2.0) * gauss((y - cy) / 14.0, 0.8);
    return tone;
}

double eyeball_tone(const EyeGeometry& eye, double x, double y) {
    const double dx = x - eye.iris_x;
    const double dy = y - eye.iris_y;
    const double r = std::hypot(dx, dy) / eye.iris_radius;
    const double theta = std::atan2(dy, dx);
    const double pupil = eye.pupil_radius / eye.iris_radius;

    double tone = sclera_tone(eye, x, y);
    if (r < 1.04) {
        const double iris = iris_tone(eye, r, theta);
        tone = iris + (tone - iris) * smoothstep(0.985, 1.035, r);
    }
    if (r < pupil + 0.03) {
        const double black = 0.0;
        tone = black + (tone - black) * smoothstep(pupil - 0.01, pupil + 0.02, r);
    }

    // Shadow of the upper lid and lashes on the eyeball, lighter one of the lower lid.
    const double below_upper = y - eye.upper_lid(x);
    const double above_lower = eye.lower_lid(x) - y;
    tone -= 0.34 * std::exp(-below_upper / 6.5) + 0.10 * std::exp(-below_upper / 20.0);
    tone -= 0.12 * std::exp(-above_lower / 2.5);

    tone = caruncle(eye, x, y, tone);

    // Window-shaped reflection on the cornea and a faint second one.
    const double hx = (x - (eye.iris_x - 0.30 * eye.iris_radius)) / 8.0;
    const double hy = (y - (eye.iris_y - 0.33 * eye.iris_radius)) / 7.5;
    const double box = std::pow(std::pow(std::abs(hx), 4.0) + std::pow(std::abs(hy), 4.0), 0.25);
    const double glint = smoothstep(1.0, 0.72, box);
    tone += (1.02 - tone) * glint;
    const double second = std::hypot(x - (eye.iris_x + 0.36 * eye.iris_radius),
                                     y - (eye.iris_y + 0.30 * eye.iris_radius));
    tone += (0.62 - tone) * 0.7 * smoothstep(2.6, 1.2, second);
    return tone;
}

}  // namespace

double EyeGeometry::upper_lid(double x) const {
    const double t = clamp01(along(x));
    // Rounder at the inner corner, sharper at the outer.
    const double sharpness = 0.65 + 0.45 * t;
    return baseline(*this, t) - upper_rise * std::pow(std::sin(kPi * skew(t, upper_peak)), sharpness);
}

double EyeGeometry::lower_lid(double x) const {
    const double t = clamp01(along(x));
    const double sharpness = 0.75 + 0.35 * t;
    return baseline(*this, t) + lower_drop * std::pow(std::sin(kPi * skew(t, lower_peak)), sharpness);
}

double EyeGeometry::crease(double x) const {
    // The fold runs on well past both corners (and out of the frame), rising
    // towards the nose and the temple.
    const double start = inner_x - 55.0;
    const double end = outer_x + 55.0;
    const double t = clamp01((x - start) / (end - start));
    const double arch = std::pow(std::sin(kPi * skew(t, upper_peak)), 0.9);
    return baseline(*this, clamp01(along(x))) - 8.0 - (upper_rise + crease_gap - 8.0) * arch;
}

bool EyeGeometry::in_opening(double x, double y) const {
    return x > inner_x && x < outer_x && y > upper_lid(x) && y < lower_lid(x);
}

double eye_tone(const EyeGeometry& eye, double x, double y) {
    return eye.in_opening(x, y) ? eyeball_tone(eye, x, y) : skin_tone(eye, x, y);
}

}  // namespace drowsmere::tools
