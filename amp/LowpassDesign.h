// A Chebyshev type II lowpass for the host rate, as biquad sections: flat
// in the passband (no ripple; it falls off only near the stopband), and at
// least the given attenuation from the stopband edge up to half the rate.
// The anti-aliased stages clear the last stretch below half the host rate
// with it before they oversample (AntiAliasedStage.h).
#pragma once

#include <cstdint>

// y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2 (a first-order section has b2 = a2 = 0).
struct SBiquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

// (order + 1) / 2 sections into `sections` for an odd order (3 .. 9): the
// pole pairs first, the real pole last. stopEdge is a fraction of the
// sampling rate (0 < stopEdge < 1/2), attenuation in dB.
void designChebyshev2Lowpass(int32_t order, double stopEdge, double attenuationDb, SBiquad* sections);

// The same filter as a sum: y = direct x + the outputs of `count` sections
// fed x side by side (each b2 = 0, its numerator of first order), so that
// every section waits for x alone. From the poles and residues of the
// cascade of `cascade` sections; poles must be distinct. At most 2 * count
// sections come out. Returns the number of sections written.
int32_t toParallelForm(const SBiquad* cascade, int32_t count, double& direct, SBiquad* parallel);
