// The coefficients of an elliptic half-band lowpass built from two
// branches of first-order allpass sections (the polyphase IIR form of
// Valenzuela and Constantinides):
//   H(z) = 1/2 [A0(z^2) + z^-1 A1(z^2)],  A(z) = product of (a + z^-2) / (1 + a z^-2),
// the coefficients taken in ascending order alternately into A0 and A1.
// It passes up to (1/4 - transition) of its sampling rate and stops from
// (1/4 + transition) on; each coefficient more buys about 12.5 dB of
// stopband for the transition the oversampled stages use. As a 2x
// interpolator or decimator each branch runs at the lower rate, one
// multiply-add per coefficient and sample; the filters are causal and
// minimum-phase in character, so they add a few samples of group delay and
// no block delay.
#pragma once

#include <cstdint>

// count coefficients (1 .. 32), ascending, into `coefficients`, for a
// transition half-width `transition` (0 < transition < 1/4) as a fraction
// of the sampling rate. Computed from the elliptic filter's poles through
// Jacobi's theta series.
void designHalfBand(int32_t count, double transition, double* coefficients);
