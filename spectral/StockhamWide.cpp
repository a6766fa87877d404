/*
 * Builds the per-stage twiddle tables once, then runs the wide Stockham transform by ping-ponging
 * between the caller's two array pairs. The constructor writes six arrays per radix-4 stage in the
 * same order forward walks them, so forward only advances a pointer after each stage. forward runs
 * firstStage on the full length, laterStage on each shorter length of at least four, and
 * lastRadix2Stage when a length of two remains. Each stage flips which pair holds the data.
 */
#include "spectral/StockhamWide.h"

#include "spectral/WideVectors.h"

#include <cmath>
#include <utility>

#if ZELVAR_WIDE_VECTORS
#include <immintrin.h>
#endif

namespace {
constexpr double kTwoPi = 6.283185307179586476925286766559;
}

CStockhamPlan::CStockhamPlan(int32_t n)
    : m_n(n)
{
    // Stage lengths run N, N/4, N/16, ... while they are at least four. A leftover length of two
    // gets no table, because its radix-2 stage has no twiddles. For N = 32 this makes 6·8 + 6·2 =
    // 60 doubles.
    for (int32_t length = n; length >= 4; length /= 4)
    {
        const int32_t quarter = length / 4;
        const size_t base = m_twiddles.size();
        m_twiddles.resize(base + 6 * static_cast<size_t>(quarter));
        double* w = m_twiddles.data() + base;
        for (int32_t p = 0; p < quarter; ++p)
        {
            for (int32_t power = 1; power <= 3; ++power)
            {
                // Straight from cos/sin for every power, so no error builds up.
                const double angle = kTwoPi * static_cast<double>(power * p) / static_cast<double>(length);
                w[(2 * power - 2) * quarter + p] = std::cos(angle);
                w[(2 * power - 1) * quarter + p] = -std::sin(angle);
            }
        }
    }
}

#if ZELVAR_WIDE_VECTORS
namespace {

// Four complex values are held as one vector of real parts and one of imaginary parts, matching
// the split arrays they are loaded from.
struct SQuad
{
    __m256d r, i;
};

ZELVAR_WIDE_TARGET inline SQuad load(const double* re, const double* im, int32_t at)
{
    return {_mm256_loadu_pd(re + at), _mm256_loadu_pd(im + at)};
}

ZELVAR_WIDE_TARGET inline void store(double* re, double* im, int32_t at, const SQuad& v)
{
    _mm256_storeu_pd(re + at, v.r);
    _mm256_storeu_pd(im + at, v.i);
}

// (u.r + i u.i)(w.r + i w.i)
ZELVAR_WIDE_TARGET inline SQuad rotate(const SQuad& u, __m256d wr, __m256d wi)
{
    // fmsub gives ur·wr − ui·wi for the real part and fmadd gives ur·wi + ui·wr for the imaginary
    // part.
    return {_mm256_fmsub_pd(u.r, wr, _mm256_mul_pd(u.i, wi)), _mm256_fmadd_pd(u.r, wi, _mm256_mul_pd(u.i, wr))};
}

// The four outputs of one radix-4 butterfly before their twiddles.
struct SButterfly
{
    SQuad y0, t1, t2, t3;
};

ZELVAR_WIDE_TARGET inline SButterfly butterfly(const SQuad& a, const SQuad& b, const SQuad& c, const SQuad& d)
{
    // The sums and differences of the opposite pairs are shared by all four outputs. Multiplying
    // by −i maps (x, y) to (y, −x), so t1 adds bmdI to the real part and subtracts bmdR from the
    // imaginary part; t3 does the reverse.
    const __m256d apcR = _mm256_add_pd(a.r, c.r), apcI = _mm256_add_pd(a.i, c.i);
    const __m256d amcR = _mm256_sub_pd(a.r, c.r), amcI = _mm256_sub_pd(a.i, c.i);
    const __m256d bpdR = _mm256_add_pd(b.r, d.r), bpdI = _mm256_add_pd(b.i, d.i);
    const __m256d bmdR = _mm256_sub_pd(b.r, d.r), bmdI = _mm256_sub_pd(b.i, d.i);
    // i (b - d) = (-bmdI, bmdR)
    return {{_mm256_add_pd(apcR, bpdR), _mm256_add_pd(apcI, bpdI)},
            {_mm256_add_pd(amcR, bmdI), _mm256_sub_pd(amcI, bmdR)},
            {_mm256_sub_pd(apcR, bpdR), _mm256_sub_pd(apcI, bpdI)},
            {_mm256_sub_pd(amcR, bmdI), _mm256_add_pd(amcI, bmdR)}};
}

// The same with c = d = 0.
ZELVAR_WIDE_TARGET inline SButterfly halfButterfly(const SQuad& a, const SQuad& b)
{
    // With c = d = 0, both b + d and b − d reduce to b, so t1 = a − i b = (a.r + b.i, a.i − b.r),
    // and y0 and t2 are a ± b.
    return {{_mm256_add_pd(a.r, b.r), _mm256_add_pd(a.i, b.i)},
            {_mm256_add_pd(a.r, b.i), _mm256_sub_pd(a.i, b.r)},
            {_mm256_sub_pd(a.r, b.r), _mm256_sub_pd(a.i, b.i)},
            {_mm256_sub_pd(a.r, b.i), _mm256_add_pd(a.i, b.r)}};
}

// Rows in, columns out: element j of output k is element k of input j.
ZELVAR_WIDE_TARGET inline void transpose(__m256d& v0, __m256d& v1, __m256d& v2, __m256d& v3)
{
    // unpacklo/hi interleave elements 0 and 2 (or 1 and 3) of two rows. Selector 0x20 then joins
    // the low 128-bit halves and 0x31 the high ones, so the new v0 is (v0[0], v1[0], v2[0],
    // v3[0]).
    const __m256d t0 = _mm256_unpacklo_pd(v0, v1);
    const __m256d t1 = _mm256_unpackhi_pd(v0, v1);
    const __m256d t2 = _mm256_unpacklo_pd(v2, v3);
    const __m256d t3 = _mm256_unpackhi_pd(v2, v3);
    v0 = _mm256_permute2f128_pd(t0, t2, 0x20);
    v1 = _mm256_permute2f128_pd(t1, t3, 0x20);
    v2 = _mm256_permute2f128_pd(t0, t2, 0x31);
    v3 = _mm256_permute2f128_pd(t1, t3, 0x31);
}

// Stage of stride 1 over length n: four values of p at a time, outputs
// transposed so that each p's four results land side by side.
ZELVAR_WIDE_TARGET void firstStage(const double* xr, const double* xi, double* yr, double* yi, int32_t n,
                                   const double* w, bool upperHalfZero)
{
    const int32_t quarter = n / 4;
    // Stepping p by four needs quarter to be a multiple of four, hence the minimum length of 16.
    // At stride 1, output k of p goes to 4p + k, so after the transpose register j holds the four
    // outputs of p + j, written as one run of 16 doubles.
    for (int32_t p = 0; p < quarter; p += 4)
    {
        const SQuad a = load(xr, xi, p);
        const SQuad b = load(xr, xi, p + quarter);
        SButterfly f;
        // The zero upper half is never loaded, so its memory may hold anything.
        if (upperHalfZero)
            f = halfButterfly(a, b);
        else
            f = butterfly(a, b, load(xr, xi, p + 2 * quarter), load(xr, xi, p + 3 * quarter));
        const SQuad y1 = rotate(f.t1, _mm256_loadu_pd(w + p), _mm256_loadu_pd(w + quarter + p));
        const SQuad y2 = rotate(f.t2, _mm256_loadu_pd(w + 2 * quarter + p), _mm256_loadu_pd(w + 3 * quarter + p));
        const SQuad y3 = rotate(f.t3, _mm256_loadu_pd(w + 4 * quarter + p), _mm256_loadu_pd(w + 5 * quarter + p));
        __m256d r0 = f.y0.r, r1 = y1.r, r2 = y2.r, r3 = y3.r;
        __m256d i0 = f.y0.i, i1 = y1.i, i2 = y2.i, i3 = y3.i;
        transpose(r0, r1, r2, r3);
        transpose(i0, i1, i2, i3);
        const int32_t out = 4 * p;
        _mm256_storeu_pd(yr + out, r0);
        _mm256_storeu_pd(yr + out + 4, r1);
        _mm256_storeu_pd(yr + out + 8, r2);
        _mm256_storeu_pd(yr + out + 12, r3);
        _mm256_storeu_pd(yi + out, i0);
        _mm256_storeu_pd(yi + out + 4, i1);
        _mm256_storeu_pd(yi + out + 8, i2);
        _mm256_storeu_pd(yi + out + 12, i3);
    }
}

// A later radix-4 stage of stride s (a multiple of four) over length n.
ZELVAR_WIDE_TARGET void laterStage(const double* xr, const double* xi, double* yr, double* yi, int32_t n,
                                   int32_t s, const double* w)
{
    const int32_t quarter = n / 4;
    // step is the distance between a butterfly's four inputs: s times a quarter of the
    // sub-transform length.
    const int32_t step = s * quarter;
    // p = 0: every twiddle is 1.
    for (int32_t q = 0; q < s; q += 4)
    {
        const SButterfly f = butterfly(load(xr, xi, q), load(xr, xi, step + q), load(xr, xi, 2 * step + q),
                                       load(xr, xi, 3 * step + q));
        store(yr, yi, q, f.y0);
        store(yr, yi, s + q, f.t1);
        store(yr, yi, 2 * s + q, f.t2);
        store(yr, yi, 3 * s + q, f.t3);
    }
    for (int32_t p = 1; p < quarter; ++p)
    {
        // One twiddle per p is broadcast, because vectorising across q puts four values that share
        // the same p into each register.
        const __m256d w1r = _mm256_broadcast_sd(w + p), w1i = _mm256_broadcast_sd(w + quarter + p);
        const __m256d w2r = _mm256_broadcast_sd(w + 2 * quarter + p), w2i = _mm256_broadcast_sd(w + 3 * quarter + p);
        const __m256d w3r = _mm256_broadcast_sd(w + 4 * quarter + p), w3i = _mm256_broadcast_sd(w + 5 * quarter + p);
        const int32_t in = s * p;
        const int32_t out = s * 4 * p;
        // q advances by four, which needs s to be a multiple of four; every stride reaching here
        // is 4^t with t of at least one.
        for (int32_t q = 0; q < s; q += 4)
        {
            const SButterfly f = butterfly(load(xr, xi, in + q), load(xr, xi, in + step + q),
                                           load(xr, xi, in + 2 * step + q), load(xr, xi, in + 3 * step + q));
            store(yr, yi, out + q, f.y0);
            store(yr, yi, out + s + q, rotate(f.t1, w1r, w1i));
            store(yr, yi, out + 2 * s + q, rotate(f.t2, w2r, w2i));
            store(yr, yi, out + 3 * s + q, rotate(f.t3, w3r, w3i));
        }
    }
}

// The closing radix-2 stage of stride s = n/2 (no twiddles).
ZELVAR_WIDE_TARGET void lastRadix2Stage(const double* xr, const double* xi, double* yr, double* yi, int32_t s)
{
    // Pairs q and q + s are the two halves of each length-2 sub-transform, whose only twiddle is
    // exp(0) = 1.
    for (int32_t q = 0; q < s; q += 4)
    {
        const SQuad a = load(xr, xi, q);
        const SQuad b = load(xr, xi, q + s);
        store(yr, yi, q, {_mm256_add_pd(a.r, b.r), _mm256_add_pd(a.i, b.i)});
        store(yr, yi, q + s, {_mm256_sub_pd(a.r, b.r), _mm256_sub_pd(a.i, b.i)});
    }
}

} // namespace

ZELVAR_WIDE_TARGET bool CStockhamPlan::forward(double* xr, double* xi, double* yr, double* yi,
                                               bool upperHalfZero) const
{
    const double* w = m_twiddles.data();
    firstStage(xr, xi, yr, yi, m_n, w, upperHalfZero);
    // Skips the first stage's six arrays of N/4 values, the block the constructor wrote first.
    w += 6 * (m_n / 4);
    // The first stage wrote into (yr, yi). Each later stage reads from the pair inY names and
    // writes into the other.
    bool inY = true;
    int32_t length = m_n / 4;
    int32_t stride = 4;
    for (; length >= 4; length /= 4, stride *= 4)
    {
        if (inY)
            laterStage(yr, yi, xr, xi, length, stride, w);
        else
            laterStage(xr, xi, yr, yi, length, stride, w);
        w += 6 * (length / 4);
        inY = !inY;
    }
    // Dividing a power of two by four repeatedly leaves 1 or 2, and 2 means N is not a power of
    // four. For N = 32 the lengths are 32 and 8, then length 2 with stride 16 = N/2.
    if (length == 2)
    {
        if (inY)
            lastRadix2Stage(yr, yi, xr, xi, stride);
        else
            lastRadix2Stage(xr, xi, yr, yi, stride);
        inY = !inY;
    }
    // An odd number of stages leaves the result in (yr, yi). N = 32 runs three stages and returns
    // true; N = 16 runs two and returns false.
    return inY;
}
#else
bool CStockhamPlan::forward(double*, double*, double*, double*, bool) const
{
    return false; // never called: there is no wide build on this target
}
#endif
