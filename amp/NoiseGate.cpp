#include "amp/NoiseGate.h"

#include <cmath>

namespace
{

bool isPositiveFinite(double v)
{
    return std::isfinite(v) && v > 0.0;
}

// 0.01 ^ (1000 / (ms * sampleRate)): the per-sample factor that shrinks the
// distance to the target to 1 % in ms milliseconds. With both arguments
// positive and finite the result lies in [0, 1] even when the product
// overflows or the quotient does.
double smoothingCoefficient(double ms, double sampleRate)
{
    return std::pow(0.01, 1000.0 / (ms * sampleRate));
}

} // namespace

void CNoiseGate::setCoefficients(double attackMs, double releaseMs, double sampleRate, double thresholdDb)
{
    if (isPositiveFinite(sampleRate))
    {
        if (isPositiveFinite(attackMs))
            m_closing = smoothingCoefficient(attackMs, sampleRate);
        if (isPositiveFinite(releaseMs))
            m_opening = smoothingCoefficient(releaseMs, sampleRate);
    }
    if (!std::isnan(thresholdDb))
        m_threshold = std::pow(10.0, thresholdDb / 20.0);
}
