#include "spectral/RealFFT128Wide.h"

#include "spectral/WideVectors.h"

#include <cmath>

#if ZELVAR_WIDE_VECTORS
#include <immintrin.h>
#endif

namespace {
constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr int32_t kComplex = 64;
} // namespace

CRealFFT128Wide::CRealFFT128Wide()
    : m_stage(7 * 16),
      m_split(2 * kComplex)
{
    for (int32_t k1 = 1; k1 < 8; ++k1)
        for (int32_t l = 0; l < 8; ++l)
        {
            const double angle = kTwoPi * static_cast<double>(l * k1) / 64.0;
            m_stage[static_cast<size_t>((k1 - 1) * 16 + l)] = std::cos(angle);
            m_stage[static_cast<size_t>((k1 - 1) * 16 + 8 + l)] = -std::sin(angle);
        }
    for (int32_t k = 0; k < kComplex; ++k)
    {
        const double angle = kTwoPi * static_cast<double>(k) / 128.0;
        m_split[static_cast<size_t>(k)] = std::cos(angle);
        m_split[static_cast<size_t>(kComplex + k)] = -std::sin(angle);
    }
}

#if ZELVAR_WIDE_VECTORS
namespace {

#define ZELVAR_AVX512 __attribute__((target("avx512f")))

struct SVec
{
    __m512d r, i;
};

ZELVAR_AVX512 inline SVec add(SVec a, SVec b)
{
    return {_mm512_add_pd(a.r, b.r), _mm512_add_pd(a.i, b.i)};
}

ZELVAR_AVX512 inline SVec sub(SVec a, SVec b)
{
    return {_mm512_sub_pd(a.r, b.r), _mm512_sub_pd(a.i, b.i)};
}

// a - i b and a + i b
ZELVAR_AVX512 inline SVec subTimesI(SVec a, SVec b)
{
    return {_mm512_add_pd(a.r, b.i), _mm512_sub_pd(a.i, b.r)};
}

ZELVAR_AVX512 inline SVec addTimesI(SVec a, SVec b)
{
    return {_mm512_sub_pd(a.r, b.i), _mm512_add_pd(a.i, b.r)};
}

ZELVAR_AVX512 inline SVec mul(SVec a, __m512d wr, __m512d wi)
{
    return {_mm512_fmsub_pd(a.r, wr, _mm512_mul_pd(a.i, wi)), _mm512_fmadd_pd(a.r, wi, _mm512_mul_pd(a.i, wr))};
}

// x[0..3] := the 4-point DFT (exp(-i ...)) of x[0..3], in place.
ZELVAR_AVX512 inline void dft4(SVec& a0, SVec& a1, SVec& a2, SVec& a3)
{
    const SVec t0 = add(a0, a2), t1 = sub(a0, a2), t2 = add(a1, a3), t3 = sub(a1, a3);
    a0 = add(t0, t2);
    a2 = sub(t0, t2);
    a1 = subTimesI(t1, t3);
    a3 = addTimesI(t1, t3);
}

// The 8-point DFT across x[0..7], lane by lane; x[4..7] are zero when
// upperZero. Output in natural order.
ZELVAR_AVX512 inline void dft8(SVec* x, bool upperZero)
{
    SVec s[4], d[4];
    for (int v = 0; v < 4; ++v)
    {
        if (upperZero)
        {
            s[v] = x[v];
            d[v] = x[v];
        }
        else
        {
            s[v] = add(x[v], x[v + 4]);
            d[v] = sub(x[v], x[v + 4]);
        }
    }
    const __m512d c = _mm512_set1_pd(0.70710678118654752440084436210485);
    // d1 exp(-i pi/4), d2 (-i), d3 exp(-i 3pi/4)
    d[1] = {_mm512_mul_pd(_mm512_add_pd(d[1].r, d[1].i), c), _mm512_mul_pd(_mm512_sub_pd(d[1].i, d[1].r), c)};
    d[2] = {d[2].i, _mm512_sub_pd(_mm512_setzero_pd(), d[2].r)};
    d[3] = {_mm512_mul_pd(_mm512_sub_pd(d[3].i, d[3].r), c),
            _mm512_mul_pd(_mm512_sub_pd(_mm512_setzero_pd(), _mm512_add_pd(d[3].r, d[3].i)), c)};
    dft4(s[0], s[1], s[2], s[3]);
    dft4(d[0], d[1], d[2], d[3]);
    for (int m = 0; m < 4; ++m)
    {
        x[2 * m] = s[m];
        x[2 * m + 1] = d[m];
    }
}

// Element j of output k is element k of input j.
ZELVAR_AVX512 inline void transpose(__m512d* v)
{
    __m512d a[8], b[8];
    for (int j = 0; j < 8; j += 2)
    {
        a[j] = _mm512_shuffle_pd(v[j], v[j + 1], 0x00);
        a[j + 1] = _mm512_shuffle_pd(v[j], v[j + 1], 0xFF);
    }
    const __m512i lo = _mm512_set_epi64(13, 12, 5, 4, 9, 8, 1, 0);
    const __m512i hi = _mm512_set_epi64(15, 14, 7, 6, 11, 10, 3, 2);
    for (int j = 0; j < 8; j += 4)
    {
        b[j] = _mm512_permutex2var_pd(a[j], lo, a[j + 2]);
        b[j + 2] = _mm512_permutex2var_pd(a[j], hi, a[j + 2]);
        b[j + 1] = _mm512_permutex2var_pd(a[j + 1], lo, a[j + 3]);
        b[j + 3] = _mm512_permutex2var_pd(a[j + 1], hi, a[j + 3]);
    }
    const __m512i first = _mm512_set_epi64(11, 10, 9, 8, 3, 2, 1, 0);
    const __m512i second = _mm512_set_epi64(15, 14, 13, 12, 7, 6, 5, 4);
    for (int j = 0; j < 4; ++j)
    {
        v[j] = _mm512_permutex2var_pd(b[j], first, b[j + 4]);
        v[j + 4] = _mm512_permutex2var_pd(b[j], second, b[j + 4]);
    }
}

// The 64-point complex DFT of x (natural order in and out), in registers.
ZELVAR_AVX512 inline void dft64(SVec* x, const double* stage, bool upperZero)
{
    dft8(x, upperZero);
    for (int k1 = 1; k1 < 8; ++k1)
        x[k1] = mul(x[k1], _mm512_loadu_pd(stage + (k1 - 1) * 16), _mm512_loadu_pd(stage + (k1 - 1) * 16 + 8));
    __m512d r[8], i[8];
    for (int v = 0; v < 8; ++v)
    {
        r[v] = x[v].r;
        i[v] = x[v].i;
    }
    transpose(r);
    transpose(i);
    for (int v = 0; v < 8; ++v)
        x[v] = {r[v], i[v]};
    dft8(x, false);
}

ZELVAR_AVX512 void forward128(const double* samples, double* re, double* im, bool upperHalfZero, const double* stage,
                              const double* split)
{
    // z[m] = x[2m] + i x[2m+1], eight per vector.
    const __m512i even = _mm512_set_epi64(14, 12, 10, 8, 6, 4, 2, 0);
    const __m512i odd = _mm512_set_epi64(15, 13, 11, 9, 7, 5, 3, 1);
    SVec z[8];
    const int filled = upperHalfZero ? 4 : 8;
    for (int v = 0; v < filled; ++v)
    {
        const __m512d a = _mm512_loadu_pd(samples + 16 * v);
        const __m512d b = _mm512_loadu_pd(samples + 16 * v + 8);
        z[v] = {_mm512_permutex2var_pd(a, even, b), _mm512_permutex2var_pd(a, odd, b)};
    }
    for (int v = filled; v < 8; ++v)
        z[v] = {_mm512_setzero_pd(), _mm512_setzero_pd()};
    dft64(z, stage, upperHalfZero);

    // X[k] = E[k] - i W^k D[k] from Z[k] and Z[64 - k]; lane l of chunk c
    // is k = 8c + l, whose partner 64 - k sits in lane 8 - l of vector
    // 7 - c (lane 0 of vector 8 - c for l = 0, which only bin 0 uses).
    const __m512i reversed = _mm512_set_epi64(9, 10, 11, 12, 13, 14, 15, 0);
    const __m512d half = _mm512_set1_pd(0.5);
    double first[2][8];
    _mm512_storeu_pd(first[0], z[0].r);
    _mm512_storeu_pd(first[1], z[0].i);
    const double z0r = first[0][0];
    const double z0i = first[1][0];
    for (int c = 0; c < 8; ++c)
    {
        const SVec& a = z[c];
        const SVec& w0 = z[(8 - c) & 7];
        const SVec& w1 = z[7 - c];
        const __m512d br = _mm512_permutex2var_pd(w0.r, reversed, w1.r);
        const __m512d bi = _mm512_permutex2var_pd(w0.i, reversed, w1.i);
        const __m512d er = _mm512_mul_pd(half, _mm512_add_pd(a.r, br));
        const __m512d ei = _mm512_mul_pd(half, _mm512_sub_pd(a.i, bi));
        const __m512d dr = _mm512_mul_pd(half, _mm512_sub_pd(a.r, br));
        const __m512d di = _mm512_mul_pd(half, _mm512_add_pd(a.i, bi));
        const __m512d wr = _mm512_loadu_pd(split + 8 * c);
        const __m512d wi = _mm512_loadu_pd(split + kComplex + 8 * c);
        _mm512_storeu_pd(re + 8 * c, _mm512_add_pd(er, _mm512_fmadd_pd(wr, di, _mm512_mul_pd(wi, dr))));
        _mm512_storeu_pd(im + 8 * c, _mm512_sub_pd(ei, _mm512_fmsub_pd(wr, dr, _mm512_mul_pd(wi, di))));
    }
    re[0] = z0r + z0i;
    im[0] = 0.0;
    re[kComplex] = z0r - z0i;
    im[kComplex] = 0.0;
}

ZELVAR_AVX512 void inverse128(const double* re, const double* im, double* samples, const double* stage,
                              const double* split)
{
    // Z[k] = (S + i conj(W^k) D) / 128 from X[k] and X[64 - k]; the partners
    // of chunk c are X[57 - 8c .. 64 - 8c] reversed. The real and
    // imaginary parts go in swapped, which turns the forward transform into
    // the inverse one (and swaps them back in its result).
    const __m512i reverse = _mm512_set_epi64(0, 1, 2, 3, 4, 5, 6, 7);
    const __m512d scale = _mm512_set1_pd(0.5 / kComplex);
    SVec z[8];
    for (int c = 0; c < 8; ++c)
    {
        const __m512d ar = _mm512_loadu_pd(re + 8 * c), ai = _mm512_loadu_pd(im + 8 * c);
        const __m512d pr = _mm512_loadu_pd(re + 57 - 8 * c), pi = _mm512_loadu_pd(im + 57 - 8 * c);
        const __m512d br = _mm512_permutex2var_pd(pr, reverse, pr);
        const __m512d bi = _mm512_permutex2var_pd(pi, reverse, pi);
        const __m512d sr = _mm512_add_pd(ar, br), si = _mm512_sub_pd(ai, bi);
        const __m512d dr = _mm512_sub_pd(ar, br), di = _mm512_add_pd(ai, bi);
        const __m512d wr = _mm512_loadu_pd(split + 8 * c);
        const __m512d wi = _mm512_loadu_pd(split + kComplex + 8 * c);
        const __m512d zr = _mm512_mul_pd(scale, _mm512_sub_pd(sr, _mm512_fmsub_pd(wr, di, _mm512_mul_pd(wi, dr))));
        const __m512d zi = _mm512_mul_pd(scale, _mm512_add_pd(si, _mm512_fmadd_pd(wr, dr, _mm512_mul_pd(wi, di))));
        z[c] = {zi, zr};
    }
    dft64(z, stage, false);
    // Real parts come back in .i, imaginary parts in .r; sample 2m is the
    // real part of z[m] and sample 2m + 1 its imaginary part.
    const __m512i low = _mm512_set_epi64(11, 3, 10, 2, 9, 1, 8, 0);
    const __m512i high = _mm512_set_epi64(15, 7, 14, 6, 13, 5, 12, 4);
    for (int v = 0; v < 8; ++v)
    {
        _mm512_storeu_pd(samples + 16 * v, _mm512_permutex2var_pd(z[v].i, low, z[v].r));
        _mm512_storeu_pd(samples + 16 * v + 8, _mm512_permutex2var_pd(z[v].i, high, z[v].r));
    }
}

} // namespace

void CRealFFT128Wide::forward(const double* samples, double* re, double* im, bool upperHalfZero) const
{
    forward128(samples, re, im, upperHalfZero, m_stage.data(), m_split.data());
}

void CRealFFT128Wide::inverse(const double* re, const double* im, double* samples) const
{
    inverse128(re, im, samples, m_stage.data(), m_split.data());
}
#else
void CRealFFT128Wide::forward(const double*, double*, double*, bool) const {}
void CRealFFT128Wide::inverse(const double*, const double*, double*) const {}
#endif
