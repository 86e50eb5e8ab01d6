/*
 * Computes repeatable noise from coordinates and a seed, without global state. value_noise()
 * hashes the four lattice corners around a point and blends them; fractal_noise() sums octaves of
 * it. SplitMix64 instead advances its own state, so its results depend on the order of calls.
 */
#include "tools/tone_noise.h"

#include <cmath>

namespace drowsmere::tools {
namespace {

double lattice(int x, int y, std::uint32_t seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8DA6B343u ^ static_cast<std::uint32_t>(y) * 0xD8163841u ^
                      seed * 0xCB1AB31Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return static_cast<double>(h) / 4294967296.0;
}

// The slope is 0 at t = 0 and t = 1, so neighbouring cells meet without a crease.
double smooth(double t) { return t * t * (3.0 - 2.0 * t); }

int wrap(int i, int period) {
    if (period <= 0) {
        return i;
    }
    // The remainder keeps the sign of i, so with period 8, -1 stays -1 and must be shifted to 7.
    const int m = i % period;
    return m < 0 ? m + period : m;
}

}  // namespace

double value_noise(double u, double v, std::uint32_t seed, int period_u) {
    const double fu = std::floor(u);
    const double fv = std::floor(v);
    const int iu = static_cast<int>(fu);
    const int iv = static_cast<int>(fv);
    const double tu = smooth(u - fu);
    const double tv = smooth(v - fv);
    const int u0 = wrap(iu, period_u);
    const int u1 = wrap(iu + 1, period_u);
    const double a = lattice(u0, iv, seed);
    const double b = lattice(u1, iv, seed);
    const double c = lattice(u0, iv + 1, seed);
    const double d = lattice(u1, iv + 1, seed);
    const double top = a + (b - a) * tu;
    const double bottom = c + (d - c) * tu;
    return top + (bottom - top) * tv;
}

double fractal_noise(double u, double v, int octaves, std::uint32_t seed, int period_u) {
    double sum = 0.0;
    double amplitude = 1.0;
    double norm = 0.0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * (value_noise(u, v, seed + static_cast<std::uint32_t>(i) * 101u, period_u) - 0.5);
        norm += amplitude;
        amplitude *= 0.5;
        u *= 2.0;
        v *= 2.0;
        // Doubles along with u, so each octave repeats over the same stretch of the original u; a
        // period of 0 stays 0, meaning no wrap.
        period_u *= 2;
    }
    // Each term lies within half its amplitude, so doubling and dividing by norm scales to -1..1.
    // This needs at least one octave, or norm is 0.
    return 2.0 * sum / norm;
}

std::uint64_t SplitMix64::next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Keeps the top 53 bits, which a double holds exactly, and divides by 2 to the 53rd, so the result
// stays below 1.
double SplitMix64::unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

double SplitMix64::between(double low, double high) { return low + (high - low) * unit(); }

}  // namespace drowsmere::tools
