// The 128-point real transforms of the filters' streaming engines, written
// for AVX-512: the 64-point complex transform inside them fits in sixteen
// 512-bit registers (eight vectors of real parts, eight of imaginary
// parts), so it runs without touching memory between its steps.
//
// With element j = 8 v + l held in lane l of vector v, the 64-point DFT is
// split as 8 x 8: an 8-point DFT across the vectors in every lane, a
// twiddle exp(-i 2 pi l k1 / 64) per lane, an 8 x 8 transpose, and an
// 8-point DFT across the vectors again, which leaves X[k1 + 8 k2] in lane
// k1 of vector k2 - natural order. The even/odd split and the fold that
// turn it into a real transform run on the same vectors.
//
// Results equal those of the other builds up to rounding. Only called when
// the processor has AVX-512 (useWidestVectors()).
#pragma once

#include <cstdint>
#include <vector>

class CRealFFT128Wide
{
public:
    CRealFFT128Wide();

    // X[k], k = 0..64, of the 128 samples; with upperHalfZero only the
    // first 64 samples are read and the rest are taken as zero.
    void forward(const double* samples, double* re, double* im, bool upperHalfZero) const;
    // The 128 samples of the spectrum X[0..64], scaled by 1/128.
    void inverse(const double* re, const double* im, double* samples) const;

private:
    std::vector<double> m_stage; // k1 = 1..7: exp(-i 2 pi l k1 / 64), l = 0..7 (re 8, im 8 each)
    std::vector<double> m_split; // exp(-i 2 pi k / 128), k = 0..63 (re 64, then im 64)
};
