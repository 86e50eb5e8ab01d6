#pragma once

// Deterministic noise and random numbers for the generated pictures: the same
// build always draws the same pixels, so a regenerated asset only changes
// when its drawing code does.

#include <cstdint>

namespace drowsmere::tools {

// Smooth lattice noise in 0..1. A positive period makes it wrap along u,
// which lets it run around a circle without a seam.
double value_noise(double u, double v, std::uint32_t seed, int period_u = 0);

// Several octaves of value_noise, centred on zero, roughly within -1..1.
double fractal_noise(double u, double v, int octaves, std::uint32_t seed, int period_u = 0);

class SplitMix64 {
public:
    explicit SplitMix64(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    double unit();                            // 0 <= x < 1
    double between(double low, double high);  // low <= x < high

private:
    std::uint64_t state_;
};

}  // namespace drowsmere::tools
