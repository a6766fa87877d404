#include "plugin/Tapers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace Sock2VST3 {

namespace {

float floatOfBits(uint32_t bits)
{
    float f = 0.0f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

uint32_t bitsOfFloat(float f)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// The normalized value whose plain value (plainOf) lies nearest `plain`.
//
// Both tapers read the normalized value as a float, so the candidates are
// the non-negative floats up to 1, which order like their bit patterns.
// The volt-per-octave taper is not monotonic in the last places (its 2^x
// works in steps of about 2^-17 and rounds its terms separately), so the
// bisection only finds where the taper crosses `plain`; when no float
// there gives `plain` exactly, a sweep over the stretch of x whose plain
// values lie within a few steps of it picks the nearest. A value the taper
// produced therefore always comes back to a normalized value that gives it
// exactly, and so does every value after one round trip: nothing drifts.
template <class PlainOf>
double invertTaper(const PlainOf& plainOf, double plain, uint32_t lowest)
{
    if (std::isnan(plain))
        return plain;
    const uint32_t highest = bitsOfFloat(1.0f);
    const auto at = [&](uint32_t bits) { return plainOf(static_cast<double>(floatOfBits(bits))); };
    const auto crossing = [&](double target) {
        uint32_t a = lowest, b = highest;
        if (!(target > at(a)))
            return a;
        if (target > at(b))
            return b;
        while (b - a > 1)
        {
            const uint32_t m = a + (b - a) / 2;
            (at(m) >= target ? b : a) = m;
        }
        return b;
    };
    const auto nearest = [&](double target) {
        const uint32_t c = crossing(target);
        uint32_t best = c;
        double distance = std::fabs(at(c) - target);
        if (c > lowest && std::fabs(at(c - 1) - target) < distance)
        {
            best = c - 1;
            distance = std::fabs(at(best) - target);
        }
        if (distance == 0.0)
            return std::make_pair(best, distance);
        constexpr double kReach = 3e-5;  // a few of the taper's steps, relative
        constexpr int32_t kSamples = 2048;
        const double reach = kReach * std::max(std::fabs(target), 1e-30);
        const double from = floatOfBits(crossing(target - reach));
        const double to = floatOfBits(crossing(target + reach));
        const double centre = floatOfBits(c);
        const double step = (to - from) / kSamples;
        if (!(step > 0.0))
            return std::make_pair(best, distance);
        // Outward from the crossing, where an exact match usually lies.
        for (int32_t k = 1; k <= kSamples && distance > 0.0; ++k)
        {
            bool inside = false;
            for (const double x : {centre - k * step, centre + k * step})
            {
                if (x < from || x > to)
                    continue;
                inside = true;
                const uint32_t candidate = bitsOfFloat(static_cast<float>(x));
                if (candidate < lowest || candidate > highest)
                    continue;
                const double d = std::fabs(at(candidate) - target);
                if (d < distance)
                {
                    best = candidate;
                    distance = d;
                }
            }
            if (!inside)
                break;
        }
        return std::make_pair(best, distance);
    };
    // The ends first: a plain value at or beyond either end is that end,
    // exactly, wherever the taper's last step begins.
    if (plain >= at(highest))
        return 1.0;
    if (plain <= at(lowest))
        return static_cast<double>(floatOfBits(lowest));
    if (lowest > 0 && plain == plainOf(0.0))
        return 0.0;
    auto [bits, distance] = nearest(plain);
    // A value between the taper's steps lands on the nearest step, and then
    // on the normalized value that step itself comes back to.
    if (distance != 0.0)
        bits = nearest(at(bits)).first;
    return static_cast<double>(floatOfBits(bits));
}

} // namespace

float LogTaper::linearPosition(double x)
{
    if (!(x > 0.0))
        return 0.0f;
    return static_cast<float>(static_cast<double>(std::log10(static_cast<float>(x))) * kSlope + 1.0);
}

double LogTaper::toPlain(double x, double minPlain, double maxPlain)
{
    return minPlain + (maxPlain - minPlain) * static_cast<double>(linearPosition(x));
}

double LogTaper::toNormalized(double plain, double minPlain, double maxPlain)
{
    // Searched from the smallest positive value: 0 gives exactly the
    // minimum, but just above 0 the taper starts far below it.
    return invertTaper([&](double x) { return toPlain(x, minPlain, maxPlain); }, plain, 1u);
}

float LogTaper::automationToLinear(float v)
{
    return std::log10(9.0f * v + 1.0f);
}

float VoltOctaveTaper::linearPosition(double x, double minPlain, double maxPlain)
{
    const float lo = static_cast<float>(minPlain);
    const float hi = static_cast<float>(maxPlain);
    const float octaves = fastLog2(hi / lo);
    return (fastPow2(octaves * static_cast<float>(x)) * lo - lo) / (hi - lo);
}

double VoltOctaveTaper::toPlain(double x, double minPlain, double maxPlain)
{
    return minPlain + (maxPlain - minPlain) * static_cast<double>(linearPosition(x, minPlain, maxPlain));
}

double VoltOctaveTaper::toNormalized(double plain, double minPlain, double maxPlain)
{
    return invertTaper([&](double x) { return toPlain(x, minPlain, maxPlain); }, plain, 0u);
}

} // namespace Sock2VST3
