/*
 * Pure functions turn integer lattice points and a seed into hashes, hashUnit maps a hash onto [0,
 * 1), valueNoise blends the four lattice values around a point, and fractalNoise averages octaves
 * of valueNoise. Sequence is the one stateful piece: each next() advances its state, so its values
 * depend on how many calls came before.
 */
#include "Noise.h"

#include <cmath>

namespace zelvar::artwork {

uint32_t hash2(int32_t x, int32_t y, uint32_t seed)
{
    // Two rounds of a murmur-style finalizer over the packed inputs.
    uint32_t h = seed ^ 0x9E3779B9u;
    h ^= static_cast<uint32_t>(x) * 0x85EBCA6Bu;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

double hashUnit(int32_t x, int32_t y, uint32_t seed)
{
    // The top 24 bits divided by 2^24 give a double in [0, 1) exactly; a hash of 0xFFFFFFFF gives
    // 16777215 / 16777216, just under 1.
    return static_cast<double>(hash2(x, y, seed) >> 8) / 16777216.0;
}

namespace {

double smooth(double t)
{
    // Smoothstep has zero slope at t = 0 and t = 1, so the noise shows no creases along lattice
    // lines; t = 0.5 still gives 0.5.
    return t * t * (3.0 - 2.0 * t);
}

} // namespace

double valueNoise(double x, double y, uint32_t seed)
{
    // Floor, not truncation, so negative points fall into the cell below: x = -0.3 gives ix = -1
    // and tx = smooth(0.7).
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const auto ix = static_cast<int32_t>(fx);
    const auto iy = static_cast<int32_t>(fy);
    const double tx = smooth(x - fx);
    const double ty = smooth(y - fy);
    const double a = hashUnit(ix, iy, seed);
    const double b = hashUnit(ix + 1, iy, seed);
    const double c = hashUnit(ix, iy + 1, seed);
    const double d = hashUnit(ix + 1, iy + 1, seed);
    const double top = a + (b - a) * tx;
    const double bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

double fractalNoise(double x, double y, uint32_t seed, int octaves, double gain)
{
    double sum = 0.0;
    double weight = 1.0;
    double total = 0.0;
    double frequency = 1.0;
    for (int i = 0; i < octaves; ++i)
    {
        sum += weight * valueNoise(x * frequency, y * frequency, seed + static_cast<uint32_t>(i) * 1013u);
        total += weight;
        weight *= gain;
        frequency *= 2.0;
    }
    // Dividing by the summed weights keeps the result in range: three octaves at gain 0.5 weigh 1,
    // 0.5 and 0.25 and are divided by 1.75. Zero octaves give 0.
    return total > 0.0 ? sum / total : 0.0;
}

uint64_t Sequence::next()
{
    state += 0x9E3779B97F4A7C15ull;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double Sequence::unit()
{
    return static_cast<double>(next() >> 11) / 9007199254740992.0;
}

} // namespace zelvar::artwork
