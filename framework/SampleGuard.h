// What a host can mean by an audio sample: any finite value up to +60 dBFS.
// Anything else (NaN, the infinities, 1e30 from a broken plug-in or driver
// upstream) is garbage, and the effects read it as silence rather than let
// it into their filters' history, where it would be heard for seconds.
#pragma once

#include <cmath>

// +60 dBFS: far beyond any level a signal chain means, so no real signal
// is ever touched.
constexpr double kSampleCeiling = 1000.0;

// True for a sample to be used as it is: finite and within the ceiling.
inline bool isSaneSample(double x)
{
    return std::fabs(x) <= kSampleCeiling;
}

// The sample, or silence for garbage.
inline float saneSample(float x)
{
    return isSaneSample(static_cast<double>(x)) ? x : 0.0f;
}
