/*
 * Draws the sprite frames from formulas and fills the palette that their colour indices refer to.
 * Each drawing function starts from a clear SpriteFrame and calls paint() with an inside test and
 * a colour picker, working back to front because a later shape overwrites an earlier one. Single
 * highlight pixels follow the shape they sit on, and outline() comes last so that it rings the
 * finished silhouette. The functions share no mutable state and return the frame by value.
 */
#include "tools/sprite_art.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>

namespace drowsmere::tools {
namespace {

constexpr double kPi = std::numbers::pi;

struct Vec {
    double x;
    double y;
};

// Even-odd test against a closed polygon.
bool inside_polygon(std::span<const Vec> polygon, double x, double y) {
    bool inside = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Vec& a = polygon[i];
        const Vec& b = polygon[j];
        // Counts the edges that cross the horizontal line through y to the right of x. Using > for
        // both ends puts a corner on that line to one side only, and a level edge fails the first
        // test, so the division never meets b.y equal to a.y.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

// Distance from the centre in units of the radii: below 1 is inside. With centre 8.0 and radius
// 6.9, the pixel centre (14.5, 8.5) gives about 0.95 and (15.5, 8.5) about 1.09.
double ellipse_radius(double x, double y, double cx, double cy, double rx, double ry) {
    return std::hypot((x - cx) / rx, (y - cy) / ry);
}

// Three-tone shading lit from the upper left: where a point sits across the
// shape, -1 upper left .. +1 lower right.
std::uint8_t shade(double across, std::uint8_t light, std::uint8_t base, std::uint8_t dark) {
    if (across < -0.35) {
        return light;
    }
    return across > 0.35 ? dark : base;
}

SpriteFrame star() {
    SpriteFrame f;
    std::array<Vec, 10> points{};
    for (int i = 0; i < 10; ++i) {
        // Starts straight up, as y grows downward, and steps 36 degrees; even points are tips, odd
        // ones the notches between.
        const double angle = -kPi / 2.0 + i * kPi / 5.0;
        const double r = i % 2 == 0 ? 7.4 : 3.1;
        points[static_cast<std::size_t>(i)] = {8.0 + r * std::cos(angle), 8.6 + r * std::sin(angle)};
    }
    f.paint([&](double x, double y) { return inside_polygon(points, x, y); },
            [](double x, double y) {
                // (0.6, 0.8) is a unit vector towards the lower right, so the sum is a signed
                // distance from the centre, here scaled by 3.5. At (10.5, 10.5) it is (1.5 + 1.52)
                // / 3.5, about 0.86, which picks kGold.
                return shade(((x - 8.0) * 0.6 + (y - 8.6) * 0.8) / 3.5, kPaleYellow, kYellow, kGold);
            });
    f.set(6, 6, kWhite);
    f.outline(kOutline);
    return f;
}

SpriteFrame heart() {
    SpriteFrame f;
    auto inside = [](double x, double y) {
        const double u = (x - 8.0) / 6.6;
        // Negated because the curve has its lobes at positive v while y grows downward. The lower
        // tip is at u = 0, v = -1, where a is 0, so it lands on y = 14.6.
        const double v = -(y - 8.2) / 6.4;
        const double a = u * u + v * v - 1.0;
        return a * a * a - u * u * v * v * v < 0.0;
    };
    f.paint(inside, [](double x, double y) {
        return shade(((x - 8.0) * 0.6 + (y - 7.0) * 0.8) / 5.5, kPink, kRed, kDarkRed);
    });
    f.set(4, 5, kWhite);
    f.set(5, 4, kWhite);
    f.outline(kOutline);
    return f;
}

SpriteFrame gem() {
    SpriteFrame f;
    // The last point repeats the first; that extra edge has no height, so the even-odd test skips
    // it.
    const std::array<Vec, 6> outline{{{4.5, 3.0}, {11.5, 3.0}, {14.5, 6.5}, {8.0, 14.5}, {1.5, 6.5}, {4.5, 3.0}}};
    f.paint([&](double x, double y) { return inside_polygon(outline, x, y); },
            [](double x, double y) -> std::uint8_t {
                if (y < 6.5) {  // crown: table in the middle, bevels at the sides
                    if (x > 6.0 && x < 10.0) {
                        return kPaleCyan;
                    }
                    return x < 8.0 ? kCyan : kBlue;
                }
                // pavilion: three facets narrowing to the point
                const double left = 8.0 - (14.5 - y) * 0.35;
                const double right = 8.0 + (14.5 - y) * 0.35;
                if (x < left) {
                    return kBlue;
                }
                return x > right ? kDarkBlue : kCyan;
            });
    f.set(7, 4, kWhite);
    f.set(4, 6, kWhite);
    f.outline(kOutline);
    return f;
}

SpriteFrame smiley() {
    SpriteFrame f;
    f.paint([](double x, double y) { return ellipse_radius(x, y, 8.0, 8.0, 6.9, 6.9) < 1.0; },
            [](double x, double y) {
                return shade(((x - 8.0) * 0.6 + (y - 8.0) * 0.8) / 5.5, kPaleYellow, kYellow, kGold);
            });
    auto eye = [](double cx) {
        // cx is captured by value because the returned test outlives this call.
        return [cx](double x, double y) { return ellipse_radius(x, y, cx, 6.0, 0.9, 1.7) < 1.0; };
    };
    auto ink = [](double, double) { return kOutline; };
    f.paint(eye(5.9), ink);
    f.paint(eye(10.1), ink);
    f.paint([](double x, double y) {
                const double r = std::hypot(x - 8.0, y - 7.0);
                return r > 3.6 && r < 4.8 && y > 9.0;
            },
            ink);
    f.outline(kOutline);
    return f;
}

SpriteFrame key() {
    SpriteFrame f;
    // Lies on the diagonal: ring upper left, bit lower right.
    auto local = [](double x, double y) {
        const double dx = x - 8.0;
        const double dy = y - 8.0;
        // Turns the axes by 45 degrees without scaling: x runs along the diagonal to the lower
        // right, y across it to the lower left, so the tests below can use pixel lengths.
        return Vec{(dx + dy) * std::numbers::sqrt2 / 2.0, (dy - dx) * std::numbers::sqrt2 / 2.0};
    };
    auto inside = [&](double x, double y) {
        const Vec p = local(x, y);
        const double ring = std::hypot(p.x + 4.3, p.y);
        // The hole comes out as the four pixels in columns and rows 4 to 5. Each of them touches
        // the filled ring, so outline() inks it and the hole ends up dark, not transparent.
        if (ring < 3.4) {
            return ring > 1.3;
        }
        // Begins at -1.5, inside the ring's outer edge at -4.3 + 3.4 = -0.9, so ring and shaft
        // join without a gap.
        const bool shaft = p.x > -1.5 && p.x < 6.6 && std::abs(p.y) < 1.05;
        const bool teeth = p.y > 0.0 && p.y < 3.0 && ((p.x > 2.6 && p.x < 3.9) || (p.x > 5.0 && p.x < 6.6));
        return shaft || teeth;
    };
    f.paint(inside, [&](double x, double y) {
        const Vec p = local(x, y);
        return p.y < -0.45 ? kYellow : (p.y > 1.0 ? kDarkGold : kGold);
    });
    f.outline(kOutline);
    return f;
}

SpriteFrame potion() {
    SpriteFrame f;
    auto body = [](double x, double y) { return ellipse_radius(x, y, 8.0, 10.0, 5.4, 5.0) < 1.0; };
    auto neck = [](double x, double y) { return x > 6.3 && x < 9.7 && y > 3.2 && y < 6.5; };
    f.paint([&](double x, double y) { return body(x, y) || neck(x, y); },
            [](double x, double y) -> std::uint8_t {
                if (y < 8.4) {
                    return kPaleCyan;  // empty glass above the liquid
                }
                return shade(((x - 8.0) * 0.7 + (y - 10.5) * 0.7) / 3.5, kLilac, kPurple, kDarkPurple);
            });
    f.paint([](double x, double y) { return x > 5.6 && x < 10.4 && y > 1.0 && y < 3.4; },
            [](double x, double) { return x < 7.2 ? kTan : kBrown; });
    f.set(5, 10, kWhite);
    f.set(5, 11, kWhite);
    f.set(9, 12, kLilac);
    f.set(10, 10, kLilac);
    f.outline(kOutline);
    return f;
}

SpriteFrame mushroom() {
    SpriteFrame f;
    f.paint([](double x, double y) { return x > 5.2 && x < 10.8 && y > 7.5 && y < 14.8; },
            [](double x, double) { return x < 6.4 ? kWhite : (x > 9.6 ? kTan : kLightGray); });
    // Painted after the stem, so the cap covers the stem's first row (centre 8.5) and the stem
    // shows from row 9, where the two brown pixels go.
    f.paint([](double x, double y) { return y < 8.6 && ellipse_radius(x, y, 8.0, 8.6, 7.3, 7.0) < 1.0; },
            [](double x, double y) -> std::uint8_t {
                const bool spot = std::hypot(x - 8.0, y - 4.0) < 1.7 || std::hypot(x - 4.0, y - 6.5) < 1.3 ||
                                  std::hypot(x - 12.2, y - 6.3) < 1.3;
                if (spot) {
                    return kWhite;
                }
                return shade(((x - 8.0) * 0.6 + (y - 6.0) * 0.8) / 4.0, kPink, kRed, kDarkRed);
            });
    f.set(7, 9, kBrown);
    f.set(9, 9, kBrown);
    f.outline(kOutline);
    return f;
}

SpriteFrame bomb() {
    SpriteFrame f;
    f.paint([](double x, double y) { return ellipse_radius(x, y, 7.0, 9.5, 5.6, 5.6) < 1.0; },
            [](double x, double y) {
                return shade(((x - 7.0) * 0.6 + (y - 9.5) * 0.8) / 3.2, kGray, kDarkGray, kOutline);
            });
    f.set(4, 7, kLightGray);
    f.set(5, 6, kLightGray);
    // Fuse cap and the fuse curling up to the spark.
    f.paint([](double x, double y) { return x > 8.6 && x < 11.4 && y > 3.0 && y < 5.6; },
            [](double, double) { return kGray; });
    f.set(11, 2, kBrown);
    f.set(12, 1, kTan);
    // Row 0 is the frame's top edge, so outline() has no pixel above the spark to ink.
    f.set(13, 0, kYellow);
    f.set(14, 1, kOrange);
    f.set(12, 0, kOrange);
    f.set(14, 0, kWhite);
    f.outline(kOutline);
    return f;
}

}  // namespace

Palette make_sprite_palette() {
    Palette palette{};
    // The order must follow the Ink enum, since each constant is an index into this table: kGold =
    // 13 is {58, 44, 6}.
    constexpr std::array<Rgb6, 27> kInks{{
        {0, 0, 0},     {3, 3, 7},     {14, 14, 18},  {28, 28, 33},  {44, 44, 48},  {63, 63, 63},  {34, 5, 8},
        {58, 12, 14},  {26, 26, 30},  {63, 38, 44},  {32, 17, 6},   {63, 34, 6},   {42, 26, 2},   {58, 44, 6},
        {63, 58, 16},  {63, 63, 44},  {5, 24, 8},    {14, 44, 14},  {38, 60, 28},  {5, 9, 34},    {12, 24, 58},
        {16, 50, 62},  {46, 62, 63},  {24, 7, 34},   {42, 18, 56},  {58, 42, 63},  {50, 36, 22},
    }};
    std::copy(kInks.begin(), kInks.end(), palette.begin());
    // The entries no sprite uses form a gray ramp, harmless if shown.
    for (std::size_t i = kInks.size(); i < palette.size(); ++i) {
        // Runs from 0 at entry 27 to 63 at entry 255. The multiplication has to come before the
        // whole-number division or the steps would be lost; entry 141 gives 114 * 63 / 228 = 31.
        const auto level = static_cast<std::uint8_t>((i - kInks.size()) * 63 / (palette.size() - 1 - kInks.size()));
        palette[i] = {level, level, level};
    }
    return palette;
}

SpriteFrame coin_frame(int frame) {
    SpriteFrame f;
    const double angle = frame * kPi / kCoinFrames;
    const double facing = std::cos(angle);  // 1 face-on, 0 edge-on
    const double turn = std::sin(angle);
    // The lower limit keeps the face about two pixels wide at frame 4, where the cosine is
    // practically 0, and keeps rx usable as a divisor below.
    const double rx = std::max(0.9, 6.6 * std::abs(facing));
    const double ry = 7.0;
    const double cx = 8.0 - 0.8 * turn;
    const double cy = 8.0;

    // The milled edge shows beside the face as the coin turns.
    const double edge_x = cx + 1.6 * turn;
    // Edge and face sit 0.8 * turn to either side of x = 8, so the coin stays centred. The edge is
    // painted first, so only the part the face does not cover remains visible.
    f.paint([&](double x, double y) { return ellipse_radius(x, y, edge_x, cy, rx, ry) < 1.0; },
            [](double, double) { return kDarkGold; });
    f.paint([&](double x, double y) { return ellipse_radius(x, y, cx, cy, rx, ry) < 1.0; },
            [&](double x, double y) -> std::uint8_t {
                const double nx = (x - cx) / rx;
                const double ny = (y - cy) / ry;
                const double r = std::hypot(nx, ny);
                // Within frames 0 to 7 only frame 4 gets here, with rx 0.9; frames 3 and 5 still
                // have about 2.5.
                if (rx < 2.0) {
                    return ny < -0.3 ? kYellow : kGold;  // seen edge-on
                }
                if (r > 0.74) {
                    return nx * 0.6 + ny * 0.8 < -0.2 ? kPaleYellow : kGold;  // raised rim
                }
                // Both faces carry the same slot, so the half turn loops.
                if (std::abs(nx) < 0.22 && std::abs(ny) < 0.46) {
                    return kDarkGold;
                }
                return shade((nx * 0.6 + ny * 0.8) / 0.55, kPaleYellow, kYellow, kGold);
            });
    f.outline(kOutline);
    return f;
}

SpriteFrame ship_frame(int frame) {
    SpriteFrame f;
    const double angle = frame * kPi / 4.0;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // Model space: nose towards -y, centred on the frame's middle.
    auto model = [&](double x, double y) {
        const double dx = x - 8.0;
        const double dy = y - 8.0;
        // Turns the pixel back by the frame's angle, so the polygons below stay unrotated. For
        // frame 2 (c = 0, s = 1) a point 6 to the right of the middle maps to (0, -6), near the
        // nose, so the ship points right.
        return Vec{dx * c + dy * s, -dx * s + dy * c};
    };
    // The polygon corners must stay within 8 of the origin to fit the frame at any angle; the
    // farthest, a wing tip, is about 7.7 away.
    const std::array<Vec, 6> hull{{{0.0, -6.6}, {2.0, -1.6}, {2.3, 3.0}, {0.0, 4.0}, {-2.3, 3.0}, {-2.0, -1.6}}};
    const std::array<Vec, 4> right_wing{{{1.8, -0.6}, {5.8, 3.4}, {5.8, 5.0}, {2.0, 3.4}}};
    const std::array<Vec, 4> left_wing{{{-1.8, -0.6}, {-2.0, 3.4}, {-5.8, 5.0}, {-5.8, 3.4}}};
    const double flame_tip = frame % 2 == 0 ? 6.9 : 5.9;
    const std::array<Vec, 3> flame{{{-1.4, 3.8}, {1.4, 3.8}, {0.0, flame_tip}}};

    // Colours are chosen in model space as well, so the shading turns with the ship. The hull,
    // painted later, covers the middle of the flame's base.
    f.paint([&](double x, double y) { const Vec p = model(x, y); return inside_polygon(flame, p.x, p.y); },
            [&](double x, double y) { return model(x, y).y < 5.0 ? kYellow : kOrange; });
    auto wing = [&](double x, double y) {
        const Vec p = model(x, y);
        return inside_polygon(right_wing, p.x, p.y) || inside_polygon(left_wing, p.x, p.y);
    };
    f.paint(wing, [&](double x, double y) -> std::uint8_t {
        const Vec p = model(x, y);
        if (std::abs(p.x) > 4.6) {
            return kRed;
        }
        return p.x < 0.0 ? kBlue : kDarkBlue;
    });
    f.paint([&](double x, double y) { const Vec p = model(x, y); return inside_polygon(hull, p.x, p.y); },
            [&](double x, double y) { return model(x, y).x < -0.4 ? kWhite : kLightGray; });
    f.paint([&](double x, double y) {
                const Vec p = model(x, y);
                return ellipse_radius(p.x, p.y, 0.0, -1.4, 1.25, 2.0) < 1.0;
            },
            [&](double x, double y) { return model(x, y).y < -2.0 ? kPaleCyan : kCyan; });
    f.outline(kOutline);
    return f;
}

SpriteFrame item_frame(int item) {
    switch (item) {
        case 0: return star();
        case 1: return heart();
        case 2: return gem();
        case 3: return smiley();
        case 4: return key();
        case 5: return potion();
        case 6: return mushroom();
        // Item 7, and any number outside 0 to 6, gives the bomb.
        default: return bomb();
    }
}

}  // namespace drowsmere::tools
