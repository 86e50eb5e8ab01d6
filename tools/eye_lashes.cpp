/*
 * Scatters randomised lashes along both lid margins and blends them into a tone canvas that must
 * already hold the eye picture. The two draw functions pick each lash's root, lean, length and
 * widths from a seeded generator and the lid curves, then describe it as one cubic curve in frame
 * pixels. The paint routine flattens that curve into segments and blends it in sample by sample,
 * darkening what is already there. Lashes therefore build on one another, and drawing order shows
 * where they cross.
 */
#include "tools/eye_lashes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "tools/tone_noise.h"

namespace drowsmere::tools {
namespace {

struct Point {
    double x;
    double y;
};

Point lerp(Point a, Point b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// De Casteljau's scheme: repeated interpolation between the control points. The curve starts at
// p[0] and ends at p[3], while the middle two only pull it.
Point cubic(const std::array<Point, 4>& p, double t) {
    const Point ab = lerp(p[0], p[1], t);
    const Point bc = lerp(p[1], p[2], t);
    const Point cd = lerp(p[2], p[3], t);
    return lerp(lerp(ab, bc, t), lerp(bc, cd, t), t);
}

struct Lash {
    std::array<Point, 4> curve;
    // Widths are full widths in frame pixels, which paint halves. Width and alpha both run
    // linearly from root to tip.
    double root_width;
    double tip_width;
    double root_alpha;
    double tip_alpha;
    double tone;
};

constexpr int kSegments = 20;

// Coverage of a tapered stroke at a point: distance to the nearest segment
// against the half-width there, softened over one sample.
void paint(const Lash& lash, ToneCanvas& canvas) {
    std::array<Point, kSegments + 1> points;
    for (int i = 0; i <= kSegments; ++i) {
        points[static_cast<std::size_t>(i)] = cubic(lash.curve, static_cast<double>(i) / kSegments);
    }
    double min_x = 1e9, min_y = 1e9, max_x = -1e9, max_y = -1e9;
    for (const Point& p : points) {
        min_x = std::min(min_x, p.x);
        min_y = std::min(min_y, p.y);
        max_x = std::max(max_x, p.x);
        max_y = std::max(max_y, p.y);
    }
    // Half the root width plus half a sample of softening would do, so this box cuts nothing off
    // as long as the tip is no wider than the root.
    const double pad = lash.root_width + 1.0;
    const int scale = canvas.scale();
    const int sx0 = std::max(0, static_cast<int>((min_x - pad) * scale));
    const int sy0 = std::max(0, static_cast<int>((min_y - pad) * scale));
    const int sx1 = std::min(canvas.sample_width() - 1, static_cast<int>((max_x + pad) * scale));
    const int sy1 = std::min(canvas.sample_height() - 1, static_cast<int>((max_y + pad) * scale));

    for (int sy = sy0; sy <= sy1; ++sy) {
        for (int sx = sx0; sx <= sx1; ++sx) {
            const Point q{canvas.frame_x(sx), canvas.frame_y(sy)};
            double best = 1e9;
            double best_t = 0.0;
            for (int i = 0; i < kSegments; ++i) {
                const Point a = points[static_cast<std::size_t>(i)];
                const Point b = points[static_cast<std::size_t>(i) + 1];
                const double vx = b.x - a.x;
                const double vy = b.y - a.y;
                const double len2 = vx * vx + vy * vy;
                // Projects the sample onto the segment, clamped to its ends. A zero-length segment
                // would divide by zero, so it counts as its start point.
                const double s = len2 > 0 ? std::clamp(((q.x - a.x) * vx + (q.y - a.y) * vy) / len2, 0.0, 1.0) : 0.0;
                const double d = std::hypot(q.x - (a.x + vx * s), q.y - (a.y + vy * s));
                const double t = (i + s) / kSegments;
                const double half = 0.5 * (lash.root_width + (lash.tip_width - lash.root_width) * t);
                // Compares distance to the tapered edge, not to the centre line, so a wider
                // stretch can win over a nearer thin one. Negative means inside the stroke.
                if (d - half < best) {
                    best = d - half;
                    best_t = t;
                }
            }
            // Scaling turns frame pixels into samples: half a sample inside the edge gives 1, on
            // it 0.5. At scale 4, a point 0.05 pixels outside gets 0.5 - 0.2 = 0.3.
            const double coverage = std::clamp(0.5 - best * scale, 0.0, 1.0);
            if (coverage <= 0.0) {
                continue;
            }
            const double alpha = coverage * (lash.root_alpha + (lash.tip_alpha - lash.root_alpha) * best_t);
            double& tone = canvas.at(sx, sy);
            tone += (lash.tone - tone) * alpha;
        }
    }
}

// A lash of length `length` from `root`, leaning `tilt` radians from straight
// up (positive towards the outer corner), bowed by `curl` towards its lower
// side so that it sweeps out and then up, as a curled lash seen from the
// front does. `dip` starts it downwards first, towards the viewer.
std::array<Point, 4> curled(Point root, double tilt, double length, double curl, double dip) {
    const Point d{std::sin(tilt), -std::cos(tilt)};
    const double side = tilt >= 0.0 ? 1.0 : -1.0;
    // Perpendicular to d, with the sign chosen so that y is never negative, which is downwards
    // here. A tilt of 0.5 gives (0.88, 0.48), and -0.5 gives (-0.88, 0.48).
    const Point n{side * std::cos(tilt), side * std::sin(tilt)};
    auto at = [&](double along, double bow, double down) {
        return Point{root.x + length * (d.x * along + n.x * bow), root.y + length * (d.y * along + n.y * bow + down)};
    };
    // The last point has neither bow nor dip, so the tip lands exactly `length` from the root
    // along the tilt, whatever the curl.
    return {root, at(0.15, 0.30 * curl, dip), at(0.60, 0.30 * curl, 0.0), at(1.0, 0.0, 0.0)};
}

void draw_upper_lashes(const EyeGeometry& eye, ToneCanvas& canvas) {
    // The fixed seed repeats the same lashes on each run. Adding, removing or reordering a draw
    // changes every lash after it.
    SplitMix64 rng(0x1A5E5);
    // Lashes grow in small clumps whose tips lean together.
    constexpr int kClumps = 58;
    for (int k = 0; k < kClumps; ++k) {
        const double centre = 0.03 + 0.95 * (k + rng.between(-0.3, 0.3)) / kClumps;
        // Lean goes from about -0.5 at the inner corner to 1.1 at the outer, passing upright near
        // centre 0.3.
        const double clump_tilt = -0.50 + 1.65 * std::pow(std::clamp(centre, 0.0, 1.0), 1.25) + rng.between(-0.08, 0.08);
        // Longest, at 33 pixels, near centre 0.41. The last clumps would push the sine past pi,
        // where a negative base makes pow return NaN, hence the cap at 1.
        const double reach = 8.0 + 25.0 * std::pow(std::sin(std::numbers::pi * std::min(1.0, 0.12 + centre * 0.93)), 0.55);
        const int members = 2 + static_cast<int>(rng.unit() * 3.0);
        for (int m = 0; m < members; ++m) {
            const double t = std::clamp(centre + rng.between(-0.008, 0.008), 0.015, 0.985);
            const double x = eye.inner_x + t * (eye.outer_x - eye.inner_x);
            const Point root{x, eye.upper_lid(x) - rng.between(-0.3, 1.2)};
            const double length = reach * rng.between(0.70, 1.12);
            const double tilt = clump_tilt + rng.between(-0.10, 0.10);
            // Middle lashes reach out over the eye before they turn up.
            const double dip = 0.14 * std::sin(std::numbers::pi * t);
            Lash lash{};
            lash.curve = curled(root, tilt, length, rng.between(0.45, 0.9), dip);
            lash.root_width = rng.between(1.3, 1.8);
            lash.tip_width = 0.2;
            lash.root_alpha = 0.98;
            lash.tip_alpha = 0.6;
            lash.tone = 0.015;
            paint(lash, canvas);
        }
    }
}

void draw_lower_lashes(const EyeGeometry& eye, ToneCanvas& canvas) {
    SplitMix64 rng(0x10E5);
    constexpr int kCount = 40;
    for (int i = 0; i < kCount; ++i) {
        const double t = 0.24 + 0.73 * (i + rng.between(-0.45, 0.45)) / kCount;
        const double x = eye.inner_x + t * (eye.outer_x - eye.inner_x);
        // Three pixels below the lid edge, the roots clear the wet rim that the skin shading draws
        // there.
        const Point root{x, eye.lower_lid(x) + 3.0 + rng.between(0.0, 0.8)};
        const double tilt = 0.15 + 0.75 * t + rng.between(-0.15, 0.15);
        const double length = (3.5 + 9.0 * t * t) * rng.between(0.6, 1.25);
        const double s = std::sin(tilt);
        const double c = std::cos(tilt);
        Lash lash{};
        // The tip's drop shrinks with cos(tilt). Beyond a tilt of about 0.74 it ends higher than
        // the third point, so outer lashes flick back up.
        lash.curve = {root,
                      Point{root.x + s * 0.30 * length, root.y + 0.35 * length},
                      Point{root.x + s * 0.75 * length, root.y + 0.70 * length},
                      Point{root.x + s * 1.10 * length, root.y + c * 0.95 * length}};
        lash.root_width = rng.between(0.7, 1.0);
        lash.tip_width = 0.15;
        lash.root_alpha = 0.75;
        lash.tip_alpha = 0.3;
        lash.tone = 0.10;
        paint(lash, canvas);
    }
}

}  // namespace

void draw_eyelashes(const EyeGeometry& eye, ToneCanvas& canvas) {
    // Upper lashes go on last, so their darker tone lies over the lower ones wherever they meet.
    draw_lower_lashes(eye, canvas);
    draw_upper_lashes(eye, canvas);
}

}  // namespace drowsmere::tools
