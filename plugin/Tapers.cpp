#include "plugin/Tapers.h"

#include <cmath>

namespace Sock2VST3 {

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
    const float n = static_cast<float>((plain - minPlain) / (maxPlain - minPlain));
    return static_cast<double>(static_cast<float>(std::pow(10.0, (static_cast<double>(n) - 1.0) / kSlope)));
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
    const float lo = static_cast<float>(minPlain);
    const float hi = static_cast<float>(maxPlain);
    return static_cast<double>(fastLog2(static_cast<float>(plain) / lo) / fastLog2(hi / lo));
}

} // namespace Sock2VST3
