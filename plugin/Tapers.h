// Value mappings of the host parameters. The logarithmic and volt-per-octave
// tapers are shared by the parameter classes (for texts) and the processor
// (for the values written into the effect), so both read one definition.
#pragma once

#include <cstdint>
#include <cstring>

namespace Sock2VST3 {

// Fast single-precision log2 and 2^x approximations. The volt-per-octave
// taper is defined through them, so their exact arithmetic is part of how
// saved automation maps onto values; do not replace them with std::log2.
inline float fastLog2(float v)
{
    uint32_t i = 0;
    std::memcpy(&i, &v, sizeof i);
    const uint32_t mantissaBits = (i & 0x007FFFFFu) | 0x3F000000u;
    float m = 0.0f;
    std::memcpy(&m, &mantissaBits, sizeof m);
    const float y = static_cast<float>(i) * 1.1920929e-7f;
    return y - 124.22552f - 1.4980303f * m - 1.72588f / (0.35208872f + m);
}

inline float fastPow2(float p)
{
    const float offset = p < 0.0f ? 1.0f : 0.0f;
    const float q = p < -126.0f ? -126.0f : p;
    const float z = q - static_cast<float>(static_cast<int32_t>(q)) + offset;
    const float scaled = (q + 121.274055f + 27.728024f / (4.8425255f - z) - 1.4901291f * z) * 8388608.0f;
    // Above 2^128 the bit pattern would leave the float range; saturate to
    // the largest finite value instead of an out-of-range conversion.
    const uint32_t bits = scaled >= 4286578688.0f ? 0x7F7FFFFFu
                          : scaled <= 0.0f        ? 0u
                                                  : static_cast<uint32_t>(scaled);
    float result = 0.0f;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

// toNormalized is the exact inverse of toPlain: a plain value toPlain gave
// comes back to a normalized value that gives it again, so values a host
// stores as plain values survive any number of saves and reloads. A plain
// value between the taper's steps lands on the nearest one.
struct LogTaper
{
    static constexpr double kSlope = 0.4166666666666667;
    // Normalized position to the linear position within the plain range.
    static float linearPosition(double x);
    static double toPlain(double x, double minPlain, double maxPlain);
    static double toNormalized(double plain, double minPlain, double maxPlain);
    // Host automation on a log-taper control reaches the effect as this
    // linear position.
    static float automationToLinear(float v);
};

struct VoltOctaveTaper
{
    // The linear position u within the plain range for normalized x.
    static float linearPosition(double x, double minPlain, double maxPlain);
    static double toPlain(double x, double minPlain, double maxPlain);
    static double toNormalized(double plain, double minPlain, double maxPlain);
};

} // namespace Sock2VST3
