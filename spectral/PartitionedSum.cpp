#include "spectral/PartitionedSum.h"

#include "spectral/WideVectors.h"

#include <algorithm>

#if ZELVAR_WIDE_VECTORS
#include <immintrin.h>
#endif

namespace {
// Spectra are B + 1 bins long; rounding their distance up to a multiple of
// four doubles keeps every spectrum starting on a 32-byte boundary relative
// to the first, which suits the vectorised loops.
int32_t spectrumStride(int32_t bins)
{
    return (bins + 3) / 4 * 4;
}

// s += x0 h0, then x1 h1, x2 h2, x3 h3 (complex, split arrays), bin by bin.
// The sums are written only here, which is what lets the compiler
// vectorise across bins.
ZELVAR_LOOP_BODY void addFourProducts(double* __restrict sr, double* __restrict si, const double* __restrict xr0,
                     const double* __restrict xi0, const double* __restrict hr0, const double* __restrict hi0,
                     const double* __restrict xr1, const double* __restrict xi1, const double* __restrict hr1,
                     const double* __restrict hi1, const double* __restrict xr2, const double* __restrict xi2,
                     const double* __restrict hr2, const double* __restrict hi2, const double* __restrict xr3,
                     const double* __restrict xi3, const double* __restrict hr3, const double* __restrict hi3,
                     int32_t bins)
{
    for (int32_t k = 0; k < bins; ++k)
    {
        double re = sr[k];
        double im = si[k];
        re += xr0[k] * hr0[k] - xi0[k] * hi0[k];
        im += xr0[k] * hi0[k] + xi0[k] * hr0[k];
        re += xr1[k] * hr1[k] - xi1[k] * hi1[k];
        im += xr1[k] * hi1[k] + xi1[k] * hr1[k];
        re += xr2[k] * hr2[k] - xi2[k] * hi2[k];
        im += xr2[k] * hi2[k] + xi2[k] * hr2[k];
        re += xr3[k] * hr3[k] - xi3[k] * hi3[k];
        im += xr3[k] * hi3[k] + xi3[k] * hr3[k];
        sr[k] = re;
        si[k] = im;
    }
}

ZELVAR_LOOP_BODY void addOneProduct(double* __restrict sr, double* __restrict si, const double* __restrict xr,
                                    const double* __restrict xi, const double* __restrict hr,
                                    const double* __restrict hi, int32_t bins)
{
    for (int32_t k = 0; k < bins; ++k)
    {
        sr[k] += xr[k] * hr[k] - xi[k] * hi[k];
        si[k] += xr[k] * hi[k] + xi[k] * hr[k];
    }
}

// Adds count (1..4) products, in order, with the loops built for the
// instruction set chosen at run time.
ZELVAR_LOOP_BODY void addProducts(double* sr, double* si, const double* const* xr, const double* const* xi,
                                  const double* const* hr, const double* const* hi, int32_t count, int32_t bins)
{
    if (count == 4)
    {
        addFourProducts(sr, si, xr[0], xi[0], hr[0], hi[0], xr[1], xi[1], hr[1], hi[1], xr[2], xi[2], hr[2], hi[2],
                        xr[3], xi[3], hr[3], hi[3], bins);
        return;
    }
    for (int32_t j = 0; j < count; ++j)
        addOneProduct(sr, si, xr[j], xi[j], hr[j], hi[j], bins);
}

void addProductsPortable(double* sr, double* si, const double* const* xr, const double* const* xi,
                         const double* const* hr, const double* const* hi, int32_t count, int32_t bins)
{
    addProducts(sr, si, xr, xi, hr, hi, count, bins);
}

#if ZELVAR_WIDE_VECTORS
// Two sums in one pass over the input spectra, with AVX2 and FMA:
//   sum     = sum over p = 0..L of H_p X_p,
//   partial = sum over p = 0..L-1 of H_{p+1} X_p,
// X_p the input spectrum listed p-th. Each input spectrum is read once for
// both sums and each impulse spectrum once (it is kept in registers from
// one step to the next), which halves what the multiply-accumulate reads
// per product. Bins are taken eight at a time, so both sums of those bins
// stay in registers throughout.
ZELVAR_WIDE_TARGET void pairedSumsWide(double* __restrict sr, double* __restrict si, double* __restrict pr,
                                       double* __restrict pi, const double* const* xr, const double* const* xi,
                                       const double* const* hr, const double* const* hi, int32_t count,
                                       int32_t stride)
{
#define ZELVAR_CMAC(re, im, ar, ai, br, bi)                                                                            \
    re = _mm256_fnmadd_pd(ai, bi, _mm256_fmadd_pd(ar, br, re));                                                       \
    im = _mm256_fmadd_pd(ai, br, _mm256_fmadd_pd(ar, bi, im));
    int32_t k = 0;
    for (; k + 8 <= stride; k += 8)
    {
        __m256d s0r = _mm256_setzero_pd(), s0i = s0r, s1r = s0r, s1i = s0r;
        __m256d p0r = s0r, p0i = s0r, p1r = s0r, p1i = s0r;
        __m256d h0r = _mm256_loadu_pd(hr[0] + k), h0i = _mm256_loadu_pd(hi[0] + k);
        __m256d h1r = _mm256_loadu_pd(hr[0] + k + 4), h1i = _mm256_loadu_pd(hi[0] + k + 4);
        for (int32_t j = 0; j < count; ++j)
        {
            const __m256d x0r = _mm256_loadu_pd(xr[j] + k), x0i = _mm256_loadu_pd(xi[j] + k);
            const __m256d x1r = _mm256_loadu_pd(xr[j] + k + 4), x1i = _mm256_loadu_pd(xi[j] + k + 4);
            ZELVAR_CMAC(s0r, s0i, x0r, x0i, h0r, h0i)
            ZELVAR_CMAC(s1r, s1i, x1r, x1i, h1r, h1i)
            if (j + 1 == count)
                break;
            h0r = _mm256_loadu_pd(hr[j + 1] + k);
            h0i = _mm256_loadu_pd(hi[j + 1] + k);
            h1r = _mm256_loadu_pd(hr[j + 1] + k + 4);
            h1i = _mm256_loadu_pd(hi[j + 1] + k + 4);
            ZELVAR_CMAC(p0r, p0i, x0r, x0i, h0r, h0i)
            ZELVAR_CMAC(p1r, p1i, x1r, x1i, h1r, h1i)
        }
        _mm256_storeu_pd(sr + k, s0r);
        _mm256_storeu_pd(si + k, s0i);
        _mm256_storeu_pd(sr + k + 4, s1r);
        _mm256_storeu_pd(si + k + 4, s1i);
        _mm256_storeu_pd(pr + k, p0r);
        _mm256_storeu_pd(pi + k, p0i);
        _mm256_storeu_pd(pr + k + 4, p1r);
        _mm256_storeu_pd(pi + k + 4, p1i);
    }
    for (; k < stride; k += 4)
    {
        __m256d s0r = _mm256_setzero_pd(), s0i = s0r, p0r = s0r, p0i = s0r;
        __m256d h0r = _mm256_loadu_pd(hr[0] + k), h0i = _mm256_loadu_pd(hi[0] + k);
        for (int32_t j = 0; j < count; ++j)
        {
            const __m256d x0r = _mm256_loadu_pd(xr[j] + k), x0i = _mm256_loadu_pd(xi[j] + k);
            ZELVAR_CMAC(s0r, s0i, x0r, x0i, h0r, h0i)
            if (j + 1 == count)
                break;
            h0r = _mm256_loadu_pd(hr[j + 1] + k);
            h0i = _mm256_loadu_pd(hi[j + 1] + k);
            ZELVAR_CMAC(p0r, p0i, x0r, x0i, h0r, h0i)
        }
        _mm256_storeu_pd(sr + k, s0r);
        _mm256_storeu_pd(si + k, s0i);
        _mm256_storeu_pd(pr + k, p0r);
        _mm256_storeu_pd(pi + k, p0i);
    }
#undef ZELVAR_CMAC
}

// pairedSumsWide with AVX-512: sixteen bins at a time, then eight, then
// the last four with AVX2.
ZELVAR_WIDEST_TARGET void pairedSumsWidest(double* __restrict sr, double* __restrict si, double* __restrict pr,
                                           double* __restrict pi, const double* const* xr, const double* const* xi,
                                           const double* const* hr, const double* const* hi, int32_t count,
                                           int32_t stride)
{
#define ZELVAR_CMAC512(re, im, ar, ai, br, bi)                                                                         \
    re = _mm512_fnmadd_pd(ai, bi, _mm512_fmadd_pd(ar, br, re));                                                       \
    im = _mm512_fmadd_pd(ai, br, _mm512_fmadd_pd(ar, bi, im));
    int32_t k = 0;
    for (; k + 16 <= stride; k += 16)
    {
        __m512d s0r = _mm512_setzero_pd(), s0i = s0r, s1r = s0r, s1i = s0r;
        __m512d p0r = s0r, p0i = s0r, p1r = s0r, p1i = s0r;
        __m512d h0r = _mm512_loadu_pd(hr[0] + k), h0i = _mm512_loadu_pd(hi[0] + k);
        __m512d h1r = _mm512_loadu_pd(hr[0] + k + 8), h1i = _mm512_loadu_pd(hi[0] + k + 8);
        for (int32_t j = 0; j < count; ++j)
        {
            const __m512d x0r = _mm512_loadu_pd(xr[j] + k), x0i = _mm512_loadu_pd(xi[j] + k);
            const __m512d x1r = _mm512_loadu_pd(xr[j] + k + 8), x1i = _mm512_loadu_pd(xi[j] + k + 8);
            ZELVAR_CMAC512(s0r, s0i, x0r, x0i, h0r, h0i)
            ZELVAR_CMAC512(s1r, s1i, x1r, x1i, h1r, h1i)
            if (j + 1 == count)
                break;
            h0r = _mm512_loadu_pd(hr[j + 1] + k);
            h0i = _mm512_loadu_pd(hi[j + 1] + k);
            h1r = _mm512_loadu_pd(hr[j + 1] + k + 8);
            h1i = _mm512_loadu_pd(hi[j + 1] + k + 8);
            ZELVAR_CMAC512(p0r, p0i, x0r, x0i, h0r, h0i)
            ZELVAR_CMAC512(p1r, p1i, x1r, x1i, h1r, h1i)
        }
        _mm512_storeu_pd(sr + k, s0r);
        _mm512_storeu_pd(si + k, s0i);
        _mm512_storeu_pd(sr + k + 8, s1r);
        _mm512_storeu_pd(si + k + 8, s1i);
        _mm512_storeu_pd(pr + k, p0r);
        _mm512_storeu_pd(pi + k, p0i);
        _mm512_storeu_pd(pr + k + 8, p1r);
        _mm512_storeu_pd(pi + k + 8, p1i);
    }
    for (; k + 8 <= stride; k += 8)
    {
        __m512d s0r = _mm512_setzero_pd(), s0i = s0r, p0r = s0r, p0i = s0r;
        __m512d h0r = _mm512_loadu_pd(hr[0] + k), h0i = _mm512_loadu_pd(hi[0] + k);
        for (int32_t j = 0; j < count; ++j)
        {
            const __m512d x0r = _mm512_loadu_pd(xr[j] + k), x0i = _mm512_loadu_pd(xi[j] + k);
            ZELVAR_CMAC512(s0r, s0i, x0r, x0i, h0r, h0i)
            if (j + 1 == count)
                break;
            h0r = _mm512_loadu_pd(hr[j + 1] + k);
            h0i = _mm512_loadu_pd(hi[j + 1] + k);
            ZELVAR_CMAC512(p0r, p0i, x0r, x0i, h0r, h0i)
        }
        _mm512_storeu_pd(sr + k, s0r);
        _mm512_storeu_pd(si + k, s0i);
        _mm512_storeu_pd(pr + k, p0r);
        _mm512_storeu_pd(pi + k, p0i);
    }
#undef ZELVAR_CMAC512
    for (; k < stride; k += 4)
    {
        __m256d s0r = _mm256_setzero_pd(), s0i = s0r, p0r = s0r, p0i = s0r;
        __m256d h0r = _mm256_loadu_pd(hr[0] + k), h0i = _mm256_loadu_pd(hi[0] + k);
        for (int32_t j = 0; j < count; ++j)
        {
            const __m256d x0r = _mm256_loadu_pd(xr[j] + k), x0i = _mm256_loadu_pd(xi[j] + k);
            s0r = _mm256_fnmadd_pd(x0i, h0i, _mm256_fmadd_pd(x0r, h0r, s0r));
            s0i = _mm256_fmadd_pd(x0i, h0r, _mm256_fmadd_pd(x0r, h0i, s0i));
            if (j + 1 == count)
                break;
            h0r = _mm256_loadu_pd(hr[j + 1] + k);
            h0i = _mm256_loadu_pd(hi[j + 1] + k);
            p0r = _mm256_fnmadd_pd(x0i, h0i, _mm256_fmadd_pd(x0r, h0r, p0r));
            p0i = _mm256_fmadd_pd(x0i, h0r, _mm256_fmadd_pd(x0r, h0i, p0i));
        }
        _mm256_storeu_pd(sr + k, s0r);
        _mm256_storeu_pd(si + k, s0i);
        _mm256_storeu_pd(pr + k, p0r);
        _mm256_storeu_pd(pi + k, p0i);
    }
}

// sum = partial + x h over the stride (AVX2 and FMA).
ZELVAR_WIDE_TARGET void completeSumWide(double* __restrict sr, double* __restrict si, const double* __restrict pr,
                                        const double* __restrict pi, const double* xr, const double* xi,
                                        const double* hr, const double* hi, int32_t stride)
{
    for (int32_t k = 0; k < stride; k += 4)
    {
        __m256d re = _mm256_loadu_pd(pr + k), im = _mm256_loadu_pd(pi + k);
        const __m256d ar = _mm256_loadu_pd(xr + k), ai = _mm256_loadu_pd(xi + k);
        const __m256d br = _mm256_loadu_pd(hr + k), bi = _mm256_loadu_pd(hi + k);
        re = _mm256_fnmadd_pd(ai, bi, _mm256_fmadd_pd(ar, br, re));
        im = _mm256_fmadd_pd(ai, br, _mm256_fmadd_pd(ar, bi, im));
        _mm256_storeu_pd(sr + k, re);
        _mm256_storeu_pd(si + k, im);
    }
}

// The whole sum at once with AVX2 and FMA: bins are taken sixteen at a time
// (four vectors of four), and for each such run every listed product is
// added onto sums that stay in registers, so the sum is written once per
// block instead of once per pass. The additions per bin come in the same
// partition order as in the portable loops, fused.
ZELVAR_WIDE_TARGET void sumProductsWide(double* __restrict sr, double* __restrict si, const double* const* xr,
                                        const double* const* xi, const double* const* hr, const double* const* hi,
                                        int32_t count, int32_t stride)
{
    int32_t k = 0;
    for (; k + 16 <= stride; k += 16)
    {
        __m256d re0 = _mm256_setzero_pd(), re1 = re0, re2 = re0, re3 = re0;
        __m256d im0 = re0, im1 = re0, im2 = re0, im3 = re0;
        for (int32_t j = 0; j < count; ++j)
        {
            const double* a = xr[j] + k;
            const double* b = xi[j] + k;
            const double* c = hr[j] + k;
            const double* d = hi[j] + k;
#define ZELVAR_MAC(n, re, im)                                                                                          \
    {                                                                                                                  \
        const __m256d x = _mm256_loadu_pd(a + 4 * (n));                                                                \
        const __m256d y = _mm256_loadu_pd(b + 4 * (n));                                                                \
        const __m256d u = _mm256_loadu_pd(c + 4 * (n));                                                                \
        const __m256d v = _mm256_loadu_pd(d + 4 * (n));                                                                \
        re = _mm256_fnmadd_pd(y, v, _mm256_fmadd_pd(x, u, re));                                                        \
        im = _mm256_fmadd_pd(y, u, _mm256_fmadd_pd(x, v, im));                                                        \
    }
            ZELVAR_MAC(0, re0, im0)
            ZELVAR_MAC(1, re1, im1)
            ZELVAR_MAC(2, re2, im2)
            ZELVAR_MAC(3, re3, im3)
        }
        _mm256_storeu_pd(sr + k, re0);
        _mm256_storeu_pd(sr + k + 4, re1);
        _mm256_storeu_pd(sr + k + 8, re2);
        _mm256_storeu_pd(sr + k + 12, re3);
        _mm256_storeu_pd(si + k, im0);
        _mm256_storeu_pd(si + k + 4, im1);
        _mm256_storeu_pd(si + k + 8, im2);
        _mm256_storeu_pd(si + k + 12, im3);
    }
    for (; k < stride; k += 4)
    {
        __m256d re0 = _mm256_setzero_pd(), im0 = re0;
        for (int32_t j = 0; j < count; ++j)
        {
            const double* a = xr[j] + k;
            const double* b = xi[j] + k;
            const double* c = hr[j] + k;
            const double* d = hi[j] + k;
            ZELVAR_MAC(0, re0, im0)
        }
#undef ZELVAR_MAC
        _mm256_storeu_pd(sr + k, re0);
        _mm256_storeu_pd(si + k, im0);
    }
}

#endif
}

CPartitionedSum::CPartitionedSum(int32_t blockSize, int32_t partitions)
    : m_partitions(partitions),
      m_bins(blockSize + 1),
      m_stride(spectrumStride(blockSize + 1)),
      m_live(static_cast<size_t>(partitions)),
      m_productHr(static_cast<size_t>(partitions)),
      m_productHi(static_cast<size_t>(partitions)),
      m_productXr(static_cast<size_t>(partitions)),
      m_productXi(static_cast<size_t>(partitions)),
      m_impulseRe(static_cast<size_t>(m_stride) * static_cast<size_t>(partitions)),
      m_impulseIm(m_impulseRe.size()),
      m_inputRe(m_impulseRe.size()),
      m_inputIm(m_impulseRe.size()),
      m_sumRe(static_cast<size_t>(m_stride)),
      m_sumIm(static_cast<size_t>(m_stride)),
      m_partialRe(static_cast<size_t>(m_stride)),
      m_partialIm(static_cast<size_t>(m_stride)),
      m_fft(2 * blockSize)
{
    reset();
}

void CPartitionedSum::reset()
{
    for (std::vector<double>* v : {&m_impulseRe, &m_impulseIm, &m_inputRe, &m_inputIm, &m_sumRe, &m_sumIm,
                                   &m_partialRe, &m_partialIm})
        std::fill(v->begin(), v->end(), 0.0);
    std::fill(m_live.begin(), m_live.end(), static_cast<unsigned char>(0));
    m_newestInput = 0;
    m_partialReady = false;
}

void CPartitionedSum::addInput(const double* samples)
{
    m_newestInput = (m_newestInput + 1) & (m_partitions - 1);
    const size_t at = slot(m_newestInput);
    m_fft.forwardZeroPadded(samples, m_inputRe.data() + at, m_inputIm.data() + at);
}

void CPartitionedSum::setPartition(int32_t p, const double* samples)
{
    const int32_t B = m_bins - 1;
    bool allZero = true;
    for (int32_t i = 0; i < B; ++i)
        allZero = allZero && samples[i] == 0.0;
    m_live[static_cast<size_t>(p)] = allZero ? 0 : 1;
    const size_t at = slot(p);
    m_partialReady = false;
    if (allZero)
    {
        // Its products would all be zero: the plain sum leaves it out, and
        // the paired sum, which runs through every partition below the last
        // live one, multiplies by exact zeros.
        std::fill_n(m_impulseRe.data() + at, m_stride, 0.0);
        std::fill_n(m_impulseIm.data() + at, m_stride, 0.0);
        return;
    }
    m_fft.forwardZeroPadded(samples, m_impulseRe.data() + at, m_impulseIm.data() + at);
}

void CPartitionedSum::setPartitionSpectrum(int32_t p, const double* re, const double* im, bool live)
{
    const size_t at = slot(p);
    m_live[static_cast<size_t>(p)] = live ? 1 : 0;
    m_partialReady = false;
    if (!live)
    {
        std::fill_n(m_impulseRe.data() + at, m_stride, 0.0);
        std::fill_n(m_impulseIm.data() + at, m_stride, 0.0);
        return;
    }
    std::copy_n(re, m_bins, m_impulseRe.data() + at);
    std::copy_n(im, m_bins, m_impulseIm.data() + at);
}

// The block's sum S = sum over p of H_p X_{newest - p}. Its terms with
// p >= 1 use only input spectra that are in the ring one block earlier,
// and when no partition changes in between (always, once an impulse has
// settled) the same impulse spectra too. So in the wide build every other
// block computes its own sum and those terms of the next block's sum in
// one pass (pairedSumsWide), and the next block only adds its p = 0 term
// to them.
void CPartitionedSum::form(bool partitionsChangeNext)
{
#if ZELVAR_WIDE_VECTORS
    if (useWideVectors())
    {
        const size_t stride = static_cast<size_t>(m_stride);
        const size_t newest = static_cast<size_t>(m_newestInput) * stride;
        if (m_partialReady)
        {
            m_partialReady = false;
            if (m_live[0])
            {
                completeSumWide(m_sumRe.data(), m_sumIm.data(), m_partialRe.data(), m_partialIm.data(),
                                m_inputRe.data() + newest, m_inputIm.data() + newest, m_impulseRe.data(),
                                m_impulseIm.data(), m_stride);
            }
            else
            {
                std::copy(m_partialRe.begin(), m_partialRe.end(), m_sumRe.begin());
                std::copy(m_partialIm.begin(), m_partialIm.end(), m_sumIm.begin());
            }
            return;
        }
        int32_t top = m_partitions - 1;
        while (top >= 0 && !m_live[static_cast<size_t>(top)])
            --top;
        if (top >= 1 && !partitionsChangeNext)
        {
            const int32_t mask = m_partitions - 1;
            for (int32_t p = 0; p <= top; ++p)
            {
                const size_t h = static_cast<size_t>(p) * stride;
                const size_t x = static_cast<size_t>((m_newestInput - p) & mask) * stride;
                m_productHr[static_cast<size_t>(p)] = m_impulseRe.data() + h;
                m_productHi[static_cast<size_t>(p)] = m_impulseIm.data() + h;
                m_productXr[static_cast<size_t>(p)] = m_inputRe.data() + x;
                m_productXi[static_cast<size_t>(p)] = m_inputIm.data() + x;
            }
            (useWidestVectors() ? pairedSumsWidest : pairedSumsWide)(
                m_sumRe.data(), m_sumIm.data(), m_partialRe.data(), m_partialIm.data(), m_productXr.data(),
                m_productXi.data(), m_productHr.data(), m_productHi.data(), top + 1, m_stride);
            m_partialReady = true;
            return;
        }
    }
#endif
    m_partialReady = false;
    accumulate();
}

// sum[k] = sum over p of H_p[k] X_{newest - p}[k], partitions in ascending
// order as the per-bin form adds them. Bins 0 and B are real with exact
// zero imaginary parts, so the complex product multiplies them part by
// part as the packed form does. The portable loops add up to four
// partitions per pass over the bins onto the running sum held in
// registers; the wide build keeps sixteen bins of the sum in registers
// while it adds every partition. Both add in the same order.
void CPartitionedSum::accumulate()
{
    const int32_t bins = m_bins;
    double* __restrict sr = m_sumRe.data();
    double* __restrict si = m_sumIm.data();
    const int32_t mask = m_partitions - 1;
    const size_t stride = static_cast<size_t>(m_stride);

    // The live partitions, in ascending order, with their input spectra.
    const double** hr = m_productHr.data();
    const double** hi = m_productHi.data();
    const double** xr = m_productXr.data();
    const double** xi = m_productXi.data();
    int32_t count = 0;
    for (int32_t p = 0; p < m_partitions; ++p)
    {
        if (!m_live[static_cast<size_t>(p)])
            continue;
        const size_t h = static_cast<size_t>(p) * stride;
        const size_t x = static_cast<size_t>((m_newestInput - p) & mask) * stride;
        hr[count] = m_impulseRe.data() + h;
        hi[count] = m_impulseIm.data() + h;
        xr[count] = m_inputRe.data() + x;
        xi[count] = m_inputIm.data() + x;
        ++count;
    }

#if ZELVAR_WIDE_VECTORS
    if (useWideVectors())
    {
        // Runs over the whole stride: the bins past B are zero in every
        // spectrum, so their sums are zero too.
        sumProductsWide(sr, si, xr, xi, hr, hi, count, m_stride);
        return;
    }
#endif
    std::fill_n(sr, bins, 0.0);
    std::fill_n(si, bins, 0.0);
    for (int32_t j = 0; j < count; j += 4)
        addProductsPortable(sr, si, xr + j, xi + j, hr + j, hi + j, std::min(4, count - j), bins);
}
