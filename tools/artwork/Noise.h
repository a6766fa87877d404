// Deterministic procedural noise for the artwork: every value is a pure
// function of integer coordinates and a seed, so a build on any machine
// draws the same texture. No library random engine is used because their
// distributions are not specified bit for bit.
#pragma once

#include <cstdint>

namespace zelvar::artwork {

// A well-mixed 32-bit hash of two integer coordinates and a seed.
uint32_t hash2(int32_t x, int32_t y, uint32_t seed);

// The hash mapped onto [0, 1).
double hashUnit(int32_t x, int32_t y, uint32_t seed);

// Value noise: hashed lattice values at integer points, smoothly
// interpolated between them. Range [0, 1).
double valueNoise(double x, double y, uint32_t seed);

// Several octaves of value noise, each at twice the frequency and
// `gain` times the weight of the previous one; normalized to [0, 1).
double fractalNoise(double x, double y, uint32_t seed, int octaves, double gain = 0.5);

// A small sequence generator (SplitMix64) for scattering things such as
// dust specks: same seed, same sequence.
class Sequence
{
public:
    explicit Sequence(uint64_t seed) : state(seed) {}
    uint64_t next();
    // Uniform in [0, 1).
    double unit();
    // Uniform in [low, high).
    double between(double low, double high) { return low + (high - low) * unit(); }

private:
    uint64_t state;
};

} // namespace zelvar::artwork
