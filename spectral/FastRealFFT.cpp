#include "spectral/FastRealFFT.h"

#include "spectral/RFFT.h"
#include "spectral/WideVectors.h"

#include <algorithm>
#include <cmath>

#if ZELVAR_WIDE_VECTORS
#include <immintrin.h>
#endif

namespace {
constexpr double kTwoPi = 6.283185307179586476925286766559;

// One group of radix-2 butterflies: a, b = a + w b, a - w b over h values.
// The four halves never overlap, which lets the compiler vectorise.
ZELVAR_LOOP_BODY void butterflies(double* __restrict ar, double* __restrict ai, double* __restrict br, double* __restrict bi,
                 const double* __restrict wr, const double* __restrict wi, int32_t h)
{
    for (int32_t j = 0; j < h; ++j)
    {
        const double tr = wr[j] * br[j] - wi[j] * bi[j];
        const double ti = wr[j] * bi[j] + wi[j] * br[j];
        const double xr = ar[j];
        const double xi = ai[j];
        ar[j] = xr + tr;
        ai[j] = xi + ti;
        br[j] = xr - tr;
        bi[j] = xi - ti;
    }
}

// The complex transform of n values in bit-reversed order (see transform).
ZELVAR_LOOP_BODY void complexTransform(double* re, double* im, int32_t n, const double* stageRe,
                                       const double* stageIm)
{
    int32_t h = 1;
    if (n >= 4)
    {
        // The first two stages together: their twiddles are 1 and -i, so
        // they need no multiplication at all.
        for (int32_t g = 0; g < n; g += 4)
        {
            const double s0r = re[g] + re[g + 1], s0i = im[g] + im[g + 1];
            const double d0r = re[g] - re[g + 1], d0i = im[g] - im[g + 1];
            const double s1r = re[g + 2] + re[g + 3], s1i = im[g + 2] + im[g + 3];
            const double d1r = re[g + 2] - re[g + 3], d1i = im[g + 2] - im[g + 3];
            re[g] = s0r + s1r;
            im[g] = s0i + s1i;
            re[g + 2] = s0r - s1r;
            im[g + 2] = s0i - s1i;
            // -i * d1 = (d1i, -d1r)
            re[g + 1] = d0r + d1i;
            im[g + 1] = d0i - d1r;
            re[g + 3] = d0r - d1i;
            im[g + 3] = d0i + d1r;
        }
        h = 4;
    }
    else
    {
        for (int32_t g = 0; g < n; g += 2)
        {
            const double ar = re[g], ai = im[g];
            re[g] = ar + re[g + 1];
            im[g] = ai + im[g + 1];
            re[g + 1] = ar - re[g + 1];
            im[g + 1] = ai - im[g + 1];
        }
        h = 2;
    }
    for (; h < n; h *= 2)
        for (int32_t g = 0; g < n; g += 2 * h)
            butterflies(re + g, im + g, re + g + h, im + g + h, stageRe + (h - 1), stageIm + (h - 1), h);
}

// X[k] = E[k] - i W^k D[k] for k = 1..n-1, E and D the Hermitian and
// anti-Hermitian halves of the packed transform Z.
ZELVAR_LOOP_BODY void splitBins(double* __restrict re, double* __restrict im, const double* __restrict zr,
                                const double* __restrict zi, const double* __restrict wr,
                                const double* __restrict wi, int32_t n)
{
    for (int32_t k = 1; k < n; ++k)
    {
        const double ar = zr[k], ai = zi[k];
        const double br = zr[n - k], bi = zi[n - k];
        const double er = 0.5 * (ar + br), ei = 0.5 * (ai - bi);
        const double dr = 0.5 * (ar - br), di = 0.5 * (ai + bi);
        re[k] = er + (wr[k] * di + wi[k] * dr);
        im[k] = ei - (wr[k] * dr - wi[k] * di);
    }
}

// Z[k] = scale (S + i conj(W^k) D) for k = 0..n-1, S and D the Hermitian
// and anti-Hermitian halves of the real signal's bins X[0..n].
ZELVAR_LOOP_BODY void foldBins(double* __restrict zr, double* __restrict zi, const double* __restrict re,
                               const double* __restrict im, const double* __restrict wr,
                               const double* __restrict wi, double scale, int32_t n)
{
    for (int32_t k = 0; k < n; ++k)
    {
        const double ar = re[k], ai = im[k];
        const double br = re[n - k], bi = im[n - k];
        const double sr = ar + br, si = ai - bi;
        const double dr = ar - br, di = ai + bi;
        zr[k] = scale * (sr - (wr[k] * di - wi[k] * dr));
        zi[k] = scale * (si + (wr[k] * dr + wi[k] * di));
    }
}

} // namespace

struct SFftTables
{
    int32_t n;
    const int32_t* reversed;
    const double* stageRe;
    const double* stageIm;
    const double* splitRe;
    const double* splitIm;
    double* workRe;
    double* workIm;
};

namespace {


ZELVAR_LOOP_BODY void forwardBody(const SFftTables& t, const double* samples, double* re, double* im)
{
    const int32_t n = t.n;
    double* zr = t.workRe;
    double* zi = t.workIm;
    // z[m] = x[2m] + i x[2m+1], placed in bit-reversed order.
    for (int32_t m = 0; m < n; ++m)
    {
        zr[t.reversed[m]] = samples[2 * m];
        zi[t.reversed[m]] = samples[2 * m + 1];
    }
    complexTransform(zr, zi, n, t.stageRe, t.stageIm);
    re[0] = zr[0] + zi[0];
    im[0] = 0.0;
    re[n] = zr[0] - zi[0];
    im[n] = 0.0;
    splitBins(re, im, zr, zi, t.splitRe, t.splitIm, n);
}

ZELVAR_LOOP_BODY void inverseBody(const SFftTables& t, const double* re, const double* im, double* samples)
{
    const int32_t n = t.n;
    double* zr = t.workRe;
    double* zi = t.workIm;
    // The output's two halves hold the folded bins in natural order until
    // they are placed in bit-reversed order for the transform. The 1/F of
    // the inverse and the 1/2 of the fold are applied in the fold.
    foldBins(samples, samples + n, re, im, t.splitRe, t.splitIm, 0.5 / n, n);
    for (int32_t k = 0; k < n; ++k)
    {
        zr[t.reversed[k]] = samples[k];
        zi[t.reversed[k]] = samples[n + k];
    }
    // Swapping the real and imaginary arrays turns the forward transform
    // into the positive-exponent one.
    complexTransform(zi, zr, n, t.stageRe, t.stageIm);
    for (int32_t m = 0; m < n; ++m)
    {
        samples[2 * m] = zr[m];
        samples[2 * m + 1] = zi[m];
    }
}

void forwardPortable(const SFftTables& t, const double* samples, double* re, double* im)
{
    forwardBody(t, samples, re, im);
}

void inversePortable(const SFftTables& t, const double* re, const double* im, double* samples)
{
    inverseBody(t, re, im, samples);
}

#if ZELVAR_WIDE_VECTORS
// The wide build: the same even/odd split and fold around the Stockham
// transform, which needs no bit reversal. count is the number of complex
// inputs to read (n, or n/2 when the upper half of the samples is zero).
ZELVAR_WIDE_TARGET void deinterleaveWide(const double* samples, double* zr, double* zi, int32_t count)
{
    for (int32_t m = 0; m < count; m += 4)
    {
        const __m256d v0 = _mm256_loadu_pd(samples + 2 * m);
        const __m256d v1 = _mm256_loadu_pd(samples + 2 * m + 4);
        // (x0 x4 x2 x6) and (x1 x5 x3 x7), put in order.
        _mm256_storeu_pd(zr + m, _mm256_permute4x64_pd(_mm256_unpacklo_pd(v0, v1), 0xD8));
        _mm256_storeu_pd(zi + m, _mm256_permute4x64_pd(_mm256_unpackhi_pd(v0, v1), 0xD8));
    }
}

ZELVAR_WIDE_TARGET void interleaveWide(const double* zr, const double* zi, double* samples, int32_t n)
{
    for (int32_t m = 0; m < n; m += 4)
    {
        const __m256d r = _mm256_loadu_pd(zr + m);
        const __m256d i = _mm256_loadu_pd(zi + m);
        const __m256d lo = _mm256_unpacklo_pd(r, i); // r0 i0 r2 i2
        const __m256d hi = _mm256_unpackhi_pd(r, i); // r1 i1 r3 i3
        _mm256_storeu_pd(samples + 2 * m, _mm256_permute2f128_pd(lo, hi, 0x20));
        _mm256_storeu_pd(samples + 2 * m + 4, _mm256_permute2f128_pd(lo, hi, 0x31));
    }
}

ZELVAR_WIDE_TARGET void forwardWide(const SFftTables& t, const CStockhamPlan& plan, double* otherRe, double* otherIm,
                                    const double* samples, double* re, double* im, bool upperHalfZero)
{
    const int32_t n = t.n;
    deinterleaveWide(samples, t.workRe, t.workIm, upperHalfZero ? n / 2 : n);
    const bool inOther = plan.forward(t.workRe, t.workIm, otherRe, otherIm, upperHalfZero);
    const double* zr = inOther ? otherRe : t.workRe;
    const double* zi = inOther ? otherIm : t.workIm;
    re[0] = zr[0] + zi[0];
    im[0] = 0.0;
    re[n] = zr[0] - zi[0];
    im[n] = 0.0;
    splitBins(re, im, zr, zi, t.splitRe, t.splitIm, n);
}

ZELVAR_WIDE_TARGET void inverseWide(const SFftTables& t, const CStockhamPlan& plan, double* otherRe, double* otherIm,
                                    const double* re, const double* im, double* samples)
{
    const int32_t n = t.n;
    foldBins(t.workRe, t.workIm, re, im, t.splitRe, t.splitIm, 0.5 / n, n);
    // Swapping the real and imaginary arrays turns the forward transform
    // into the positive-exponent one.
    const bool inOther = plan.forward(t.workIm, t.workRe, otherIm, otherRe, false);
    interleaveWide(inOther ? otherRe : t.workRe, inOther ? otherIm : t.workIm, samples, n);
}
#endif
}

CFastRealFFT::CFastRealFFT(int32_t size)
    : m_size(floorPowerOfTwo(size, 4)),
      m_half(m_size / 2),
      m_reversed(static_cast<size_t>(m_half)),
      m_stageRe(static_cast<size_t>(m_half)),
      m_stageIm(static_cast<size_t>(m_half)),
      m_splitRe(static_cast<size_t>(m_half) + 1),
      m_splitIm(static_cast<size_t>(m_half) + 1),
      m_workRe(static_cast<size_t>(m_half)),
      m_workIm(static_cast<size_t>(m_half)),
      m_otherRe(static_cast<size_t>(m_half)),
      m_otherIm(static_cast<size_t>(m_half)),
      m_padded(static_cast<size_t>(m_size)),
      m_plan(m_half)
{
    const int32_t n = m_half;
    int32_t bits = 0;
    while ((1 << bits) < n)
        ++bits;
    for (int32_t m = 0; m < n; ++m)
    {
        int32_t r = 0;
        for (int32_t b = 0; b < bits; ++b)
            r |= ((m >> b) & 1) << (bits - 1 - b);
        m_reversed[static_cast<size_t>(m)] = r;
    }
    // Stage with half span h uses exp(-i 2 pi j / 2h), j < h, stored from
    // index h - 1 on. Each value comes straight from cos/sin, so the error
    // does not grow with j as a running product's would.
    for (int32_t h = 1; h < n; h *= 2)
    {
        for (int32_t j = 0; j < h; ++j)
        {
            const double angle = kTwoPi * j / (2.0 * h);
            m_stageRe[static_cast<size_t>(h - 1 + j)] = std::cos(angle);
            m_stageIm[static_cast<size_t>(h - 1 + j)] = -std::sin(angle);
        }
    }
    for (int32_t k = 0; k <= n; ++k)
    {
        const double angle = kTwoPi * k / m_size;
        m_splitRe[static_cast<size_t>(k)] = std::cos(angle);
        m_splitIm[static_cast<size_t>(k)] = -std::sin(angle);
    }
}

bool CFastRealFFT::wide() const
{
    return useWideVectors() && CStockhamPlan::supports(m_half);
}

SFftTables CFastRealFFT::tables()
{
    return {m_half,           m_reversed.data(), m_stageRe.data(), m_stageIm.data(),
            m_splitRe.data(), m_splitIm.data(),  m_workRe.data(),  m_workIm.data()};
}

void CFastRealFFT::forward(const double* samples, double* re, double* im)
{
    transformForward(samples, re, im, false);
}

void CFastRealFFT::forwardZeroPadded(const double* samples, double* re, double* im)
{
    transformForward(samples, re, im, true);
}

void CFastRealFFT::transformForward(const double* samples, double* re, double* im, bool upperHalfZero)
{
    if (m_size == 128 && useWidestVectors())
    {
        m_widest128.forward(samples, re, im, upperHalfZero);
        return;
    }
    const SFftTables t = tables();
#if ZELVAR_WIDE_VECTORS
    if (wide())
    {
        forwardWide(t, m_plan, m_otherRe.data(), m_otherIm.data(), samples, re, im, upperHalfZero);
        return;
    }
#endif
    if (!upperHalfZero)
    {
        forwardPortable(t, samples, re, im);
        return;
    }
    // m_padded's upper half stays zero from construction.
    std::copy_n(samples, m_half, m_padded.begin());
    forwardPortable(t, m_padded.data(), re, im);
}

void CFastRealFFT::inverse(const double* re, const double* im, double* samples)
{
    if (m_size == 128 && useWidestVectors())
    {
        m_widest128.inverse(re, im, samples);
        return;
    }
    const SFftTables t = tables();
#if ZELVAR_WIDE_VECTORS
    if (wide())
    {
        inverseWide(t, m_plan, m_otherRe.data(), m_otherIm.data(), re, im, samples);
        return;
    }
#endif
    inversePortable(t, re, im, samples);
}
