// The complex transform behind CFastRealFFT's AVX2/FMA build: a Stockham
// (self-sorting) radix-4 decimation in frequency, with one radix-2 stage at
// the end when the length is not a power of four. Natural order in and
// out, so there is no bit-reversal pass; each stage reads one pair of
// split real/imaginary arrays and writes the other.
//
// Stage t works on sub-transforms of length n = N / 4^t at stride
// s = 4^t: for p < n/4 and q < s, with a, b, c, d the inputs at
// q + s (p + k n/4), k = 0..3, and w = exp(-i 2 pi p / n),
//   out[q + s 4p]       = (a + c) + (b + d)
//   out[q + s (4p + 1)] = w   ((a - c) - i (b - d))
//   out[q + s (4p + 2)] = w^2 ((a + c) - (b + d))
//   out[q + s (4p + 3)] = w^3 ((a - c) + i (b - d))
// The first stage (s = 1) is vectorised across p and transposes its
// results into place; the later ones are vectorised across q.
#pragma once

#include <cstdint>
#include <vector>

class CStockhamPlan
{
public:
    // n: complex length, a power of two of at least 16 (the wide stages
    // take four values at a time).
    explicit CStockhamPlan(int32_t n);

    static bool supports(int32_t n) { return n >= 16 && (n & (n - 1)) == 0; }

    int32_t size() const { return m_n; }

    // X = DFT(x) with exp(-i ...), from (xr, xi) using (yr, yi) as the other
    // buffer of the ping-pong; both pairs are overwritten. Returns true
    // when the result ended in (yr, yi), false when in (xr, xi). With
    // upperHalfZero, x[n/2 ..] is taken as zero without being read.
    // Requires AVX2 and FMA (callers check useWideVectors()).
    bool forward(double* xr, double* xi, double* yr, double* yi, bool upperHalfZero) const;

private:
    int32_t m_n;
    // Per radix-4 stage of length n: w, w^2, w^3 for p < n/4, as six
    // arrays (w1 re, w1 im, w2 re, w2 im, w3 re, w3 im) one after another.
    std::vector<double> m_twiddles;
};
