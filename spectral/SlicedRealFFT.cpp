#include "spectral/SlicedRealFFT.h"

#include "spectral/VectorPair.h"
#include "spectral/WideVectors.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr double kPi = 3.141592653589793238462643383279502884;

// Columns are transformed in runs of this many, one row's run being the
// vector the butterflies work on (one 512-bit or two 256-bit vectors).
constexpr int32_t kRun = 8;

// Estimated costs, in nanoseconds as measured on a 2 GHz x86-64 with
// AVX-512 (only their ratios matter): each item pays a fixed overhead, and
// per complex value its arithmetic in cache plus the bytes it moves times
// the caller's cost of a byte that has to come from beyond the caches.
constexpr double kItemOverhead = 20.0;
constexpr double kLoadCost = 0.7;     // deinterleaving from the input ring
constexpr double kStageCost = 0.33;   // a column value through one radix-2 stage
constexpr double kRunCopyCost = 0.4;  // a column value into its run and back
constexpr double kRowCost = 0.33;     // a row value through its twiddle or one stage of the row transform
constexpr double kSplitCost = 0.65;
constexpr double kFoldCost = 0.55;
constexpr double kStoreCost = 1.1;    // adding into the output ring
constexpr double kLoadBytes = 32.0;
constexpr double kRunBytes = 16.0;    // a run is read again by each of its items
constexpr double kRunCopyBytes = 32.0;
constexpr double kRowBytes = 32.0;    // the value and its twiddle
constexpr double kSplitBytes = 40.0;
constexpr double kFoldBytes = 32.0;
constexpr double kStoreBytes = 32.0;

// Items are grouped so that one costs about this much in cache: enough to
// keep the overhead small, little beside a slice of a level's job.
constexpr double kItemTarget = 400.0;

int32_t log2Of(int32_t value)
{
    int32_t bits = 0;
    while ((1 << bits) < value)
        ++bits;
    return bits;
}

// The largest power of two not above `value`, at least 1 and at most `limit`.
int32_t groupSize(double value, int32_t limit)
{
    int32_t group = 1;
    while (2.0 * group <= value && 2 * group <= limit)
        group *= 2;
    return group;
}

// C for a transform of F points: n = F/2 = R C, rows as long as columns
// or twice as long (the row transform is the faster one) up to 256 points,
// then columns growing to 2048 points before rows grow again. A row is one
// item, which must stay small beside a slice of a level's job; the
// columns' items can be cut as finely as needed.
int32_t rowLength(int32_t size)
{
    const int32_t bits = log2Of(std::max(size, 512) / 2);
    const int32_t square = 1 << ((bits + 1) / 2);
    return square <= 256 ? square : std::max(256, (1 << bits) / 2048);
}

int32_t reverseBits(int32_t value, int32_t bits)
{
    int32_t r = 0;
    for (int32_t b = 0; b < bits; ++b)
        r |= ((value >> b) & 1) << (bits - 1 - b);
    return r;
}

// ---- The loops, each built for the portable, the AVX2/FMA and the AVX-512 instruction sets ----

// A run of kRun columns is worked on in a contiguous copy, row r's kRun
// real parts at run[2 kRun r] followed by its kRun imaginary parts, so that
// a row's share is kRun / W vectors of W doubles for each part (W the
// widest vector the build has: 2, 4 or 8).
template <int W>
ZELVAR_LOOP_BODY void loadVector(typename SDoubleVector<W>::Type& v, const double* at)
{
    __builtin_memcpy(&v, at, sizeof v);
}

template <int W>
ZELVAR_LOOP_BODY void storeVector(double* at, const typename SDoubleVector<W>::Type& v)
{
    __builtin_memcpy(at, &v, sizeof v);
}

// Copies columns [c0, c0 + kRun) of rows [r0, r1) into the run, or back.
template <int W>
ZELVAR_LOOP_BODY void gatherRun(double* __restrict run, const double* __restrict re, const double* __restrict im,
                                int32_t r0, int32_t r1, int32_t C, int32_t c0)
{
    for (int32_t r = r0; r < r1; ++r)
    {
        for (int32_t q = 0; q < kRun; q += W)
        {
            __builtin_memcpy(run + 2 * kRun * r + q, re + static_cast<size_t>(r) * C + c0 + q, W * sizeof(double));
            __builtin_memcpy(run + 2 * kRun * r + kRun + q, im + static_cast<size_t>(r) * C + c0 + q,
                             W * sizeof(double));
        }
    }
}

template <int W>
ZELVAR_LOOP_BODY void scatterRun(const double* __restrict run, double* __restrict re, double* __restrict im,
                                 int32_t r0, int32_t r1, int32_t C, int32_t c0)
{
    for (int32_t r = r0; r < r1; ++r)
    {
        for (int32_t q = 0; q < kRun; q += W)
        {
            __builtin_memcpy(re + static_cast<size_t>(r) * C + c0 + q, run + 2 * kRun * r + q, W * sizeof(double));
            __builtin_memcpy(im + static_cast<size_t>(r) * C + c0 + q, run + 2 * kRun * r + kRun + q,
                             W * sizeof(double));
        }
    }
}

// Radix-2 decimation in frequency on a run: stages [s0, s1) of log2 R,
// each over its butterflies [u0, u1) of R/2. Stage s pairs rows
// h = R >> (s + 1) apart; butterfly u pairs row a = 2 (u - i) + i with row
// a + h, i = u mod h, and uses twiddle exp(-i 2 pi i / 2h). Natural order
// in; after every stage has run, bit-reversed order out.
template <int W>
ZELVAR_LOOP_BODY void runStagesDif(double* __restrict run, const double* __restrict twr,
                                   const double* __restrict twi, int32_t R, int32_t s0, int32_t s1, int32_t u0,
                                   int32_t u1)
{
    typedef typename SDoubleVector<W>::Type Vector;
    for (int32_t s = s0; s < s1; ++s)
    {
        const int32_t h = R >> (s + 1);
        for (int32_t u = u0; u < u1; ++u)
        {
            const int32_t i = u & (h - 1);
            const int32_t row = 2 * (u - i) + i;
            const Vector wr = twr[i << s] + Vector{};
            const Vector wi = twi[i << s] + Vector{};
            double* a = run + 2 * kRun * row;
            double* c = run + 2 * kRun * (row + h);
            for (int32_t q = 0; q < kRun; q += W)
            {
                Vector xr, xi, yr, yi;
                loadVector<W>(xr, a + q);
                loadVector<W>(xi, a + kRun + q);
                loadVector<W>(yr, c + q);
                loadVector<W>(yi, c + kRun + q);
                storeVector<W>(a + q, xr + yr);
                storeVector<W>(a + kRun + q, xi + yi);
                const Vector dr = xr - yr, di = xi - yi;
                storeVector<W>(c + q, dr * wr - di * wi);
                storeVector<W>(c + kRun + q, dr * wi + di * wr);
            }
        }
    }
}

// Radix-2 decimation in time on a run: stages [d0, d1), each over its
// butterflies [u0, u1); stage d pairs rows h = 1 << d apart, with twiddle
// exp(-i 2 pi i / 2h). Bit-reversed order in; after every stage has run,
// natural order out.
template <int W>
ZELVAR_LOOP_BODY void runStagesDit(double* __restrict run, const double* __restrict twr,
                                   const double* __restrict twi, int32_t R, int32_t rowBits, int32_t d0, int32_t d1,
                                   int32_t u0, int32_t u1)
{
    typedef typename SDoubleVector<W>::Type Vector;
    for (int32_t d = d0; d < d1; ++d)
    {
        const int32_t h = 1 << d;
        const int32_t shift = rowBits - 1 - d;
        for (int32_t u = u0; u < u1; ++u)
        {
            const int32_t i = u & (h - 1);
            const int32_t row = 2 * (u - i) + i;
            const Vector wr = twr[i << shift] + Vector{};
            const Vector wi = twi[i << shift] + Vector{};
            double* a = run + 2 * kRun * row;
            double* c = run + 2 * kRun * (row + h);
            for (int32_t q = 0; q < kRun; q += W)
            {
                Vector xr, xi, yr, yi;
                loadVector<W>(yr, c + q);
                loadVector<W>(yi, c + kRun + q);
                const Vector tr = yr * wr - yi * wi;
                const Vector ti = yr * wi + yi * wr;
                loadVector<W>(xr, a + q);
                loadVector<W>(xi, a + kRun + q);
                storeVector<W>(a + q, xr + tr);
                storeVector<W>(a + kRun + q, xi + ti);
                storeVector<W>(c + q, xr - tr);
                storeVector<W>(c + kRun + q, xi - ti);
            }
        }
    }
}

// v *= w over a row.
ZELVAR_LOOP_BODY void multiplyRow(double* __restrict re, double* __restrict im, const double* __restrict wr,
                                  const double* __restrict wi, int32_t C)
{
    for (int32_t j = 0; j < C; ++j)
    {
        const double xr = re[j], xi = im[j];
        re[j] = xr * wr[j] - xi * wi[j];
        im[j] = xr * wi[j] + xi * wr[j];
    }
}

// Row of the buffer from 2C interleaved samples.
ZELVAR_LOOP_BODY void loadRow(double* __restrict re, double* __restrict im, const double* __restrict samples,
                              int32_t C)
{
    for (int32_t j = 0; j < C; ++j)
    {
        re[j] = samples[2 * j];
        im[j] = samples[2 * j + 1];
    }
}

ZELVAR_LOOP_BODY void addRow(double* __restrict out, const double* __restrict re, const double* __restrict im,
                             int32_t C)
{
    for (int32_t j = 0; j < C; ++j)
    {
        out[2 * j] += re[j];
        out[2 * j + 1] += im[j];
    }
}

// The split of two rows whose bins pair up element j with element C - 1 - j
// of the other: bins k (row a) and n - k (row b), W = exp(-i pi k / n).
// X[k] = E + (-i W) D and X[n - k] its mirror, E and D the halves of Z[k]
// and Z[n - k] (see CFastRealFFT).
ZELVAR_LOOP_BODY void splitRows(double* __restrict outAr, double* __restrict outAi, double* __restrict outBr,
                                double* __restrict outBi, const double* __restrict ar, const double* __restrict ai,
                                const double* __restrict br, const double* __restrict bi,
                                const double* __restrict wr, const double* __restrict wi, int32_t C)
{
    for (int32_t j = 0; j < C; ++j)
    {
        const int32_t m = C - 1 - j;
        const double er = 0.5 * (ar[j] + br[m]), ei = 0.5 * (ai[j] - bi[m]);
        const double dr = 0.5 * (ar[j] - br[m]), di = 0.5 * (ai[j] + bi[m]);
        const double u = wr[j] * di + wi[j] * dr;
        const double v = wr[j] * dr - wi[j] * di;
        outAr[j] = er + u;
        outAi[j] = ei - v;
        outBr[m] = er - u;
        outBi[m] = -ei - v;
    }
}

// The fold before an inverse transform, of the same pairs, in place:
// Z[k] = scale (S + i conj(W) D) and its mirror. Each pair is read and
// written in one step, and no two pairs share a value.
ZELVAR_LOOP_BODY void foldRows(double* __restrict ar, double* __restrict ai, double* __restrict br,
                               double* __restrict bi, const double* __restrict wr, const double* __restrict wi,
                               double scale, int32_t C)
{
    for (int32_t j = 0; j < C; ++j)
    {
        const int32_t m = C - 1 - j;
        const double xr = ar[j], xi = ai[j], yr = br[m], yi = bi[m];
        const double sr = xr + yr, si = xi - yi;
        const double dr = xr - yr, di = xi + yi;
        const double u = wr[j] * di - wi[j] * dr;
        const double v = wr[j] * dr + wi[j] * di;
        ar[j] = scale * (sr - u);
        ai[j] = scale * (si + v);
        br[m] = scale * (sr + u);
        bi[m] = scale * (-si + v);
    }
}

struct SLoops
{
    void (*gather)(double*, const double*, const double*, int32_t, int32_t, int32_t, int32_t);
    void (*scatter)(const double*, double*, double*, int32_t, int32_t, int32_t, int32_t);
    void (*dif)(double*, const double*, const double*, int32_t, int32_t, int32_t, int32_t, int32_t);
    void (*dit)(double*, const double*, const double*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
    void (*multiply)(double*, double*, const double*, const double*, int32_t);
    void (*load)(double*, double*, const double*, int32_t);
    void (*add)(double*, const double*, const double*, int32_t);
    void (*split)(double*, double*, double*, double*, const double*, const double*, const double*, const double*,
                  const double*, const double*, int32_t);
    void (*fold)(double*, double*, double*, double*, const double*, const double*, double, int32_t);
};

#define ZELVAR_SLICED_LOOPS(suffix, target, W)                                                                         \
    target void gatherRun##suffix(double* run, const double* re, const double* im, int32_t r0, int32_t r1,             \
                                  int32_t C, int32_t c0)                                                               \
    {                                                                                                                  \
        gatherRun<W>(run, re, im, r0, r1, C, c0);                                                                      \
    }                                                                                                                  \
    target void scatterRun##suffix(const double* run, double* re, double* im, int32_t r0, int32_t r1, int32_t C,       \
                                   int32_t c0)                                                                         \
    {                                                                                                                  \
        scatterRun<W>(run, re, im, r0, r1, C, c0);                                                                     \
    }                                                                                                                  \
    target void runStagesDif##suffix(double* run, const double* twr, const double* twi, int32_t R, int32_t s0,         \
                                     int32_t s1, int32_t u0, int32_t u1)                                               \
    {                                                                                                                  \
        runStagesDif<W>(run, twr, twi, R, s0, s1, u0, u1);                                                             \
    }                                                                                                                  \
    target void runStagesDit##suffix(double* run, const double* twr, const double* twi, int32_t R, int32_t rowBits,    \
                                     int32_t d0, int32_t d1, int32_t u0, int32_t u1)                                   \
    {                                                                                                                  \
        runStagesDit<W>(run, twr, twi, R, rowBits, d0, d1, u0, u1);                                                    \
    }                                                                                                                  \
    target void multiplyRow##suffix(double* re, double* im, const double* wr, const double* wi, int32_t C)             \
    {                                                                                                                  \
        multiplyRow(re, im, wr, wi, C);                                                                                \
    }                                                                                                                  \
    target void loadRow##suffix(double* re, double* im, const double* samples, int32_t C)                              \
    {                                                                                                                  \
        loadRow(re, im, samples, C);                                                                                   \
    }                                                                                                                  \
    target void addRow##suffix(double* out, const double* re, const double* im, int32_t C)                             \
    {                                                                                                                  \
        addRow(out, re, im, C);                                                                                        \
    }                                                                                                                  \
    target void splitRows##suffix(double* outAr, double* outAi, double* outBr, double* outBi, const double* ar,        \
                                  const double* ai, const double* br, const double* bi, const double* wr,              \
                                  const double* wi, int32_t C)                                                         \
    {                                                                                                                  \
        splitRows(outAr, outAi, outBr, outBi, ar, ai, br, bi, wr, wi, C);                                              \
    }                                                                                                                  \
    target void foldRows##suffix(double* ar, double* ai, double* br, double* bi, const double* wr, const double* wi,   \
                                 double scale, int32_t C)                                                              \
    {                                                                                                                  \
        foldRows(ar, ai, br, bi, wr, wi, scale, C);                                                                    \
    }                                                                                                                  \
    const SLoops kLoops##suffix = {gatherRun##suffix,   scatterRun##suffix, runStagesDif##suffix,                      \
                                   runStagesDit##suffix, multiplyRow##suffix, loadRow##suffix,                         \
                                   addRow##suffix,       splitRows##suffix,  foldRows##suffix};

ZELVAR_SLICED_LOOPS(Portable, , 2)
#if ZELVAR_WIDE_VECTORS
ZELVAR_SLICED_LOOPS(Wide, ZELVAR_WIDE_TARGET, 4)
ZELVAR_SLICED_LOOPS(Widest, ZELVAR_WIDEST_TARGET, 8)
#endif
#undef ZELVAR_SLICED_LOOPS

const SLoops& loops()
{
#if ZELVAR_WIDE_VECTORS
    if (useWidestVectors())
        return kLoopsWidest;
    if (useWideVectors())
        return kLoopsWide;
#endif
    return kLoopsPortable;
}

} // namespace

CSlicedRealFFT::CSlicedRealFFT(int32_t size, double byteCost)
    : m_half(std::max(size, 512) / 2),
      m_rows(0),
      m_columns(0),
      m_rowBits(0),
      m_columnBits(0),
      m_byteCost(byteCost),
      m_rowsPerItem(1),
      m_loadRowsPerItem(1),
      m_pairsPerItem(1),
      m_plan(rowLength(size))
{
    const int32_t bits = log2Of(m_half);
    m_half = 1 << bits;
    m_columns = rowLength(size);
    m_columnBits = log2Of(m_columns);
    m_rowBits = bits - m_columnBits;
    m_rows = 1 << m_rowBits;
    const int32_t n = m_half, R = m_rows, C = m_columns;

    planColumns();
    m_rowsPerItem = groupSize(kItemTarget / (C * rowValueCost()), R / 2);
    m_loadRowsPerItem = groupSize(kItemTarget / (C * (kStoreCost + kStoreBytes * m_byteCost)), R / 2);
    m_pairsPerItem = groupSize(kItemTarget / (2 * C * (kSplitCost + kSplitBytes * m_byteCost)), R / 2);

    m_rowReversed.resize(static_cast<size_t>(R));
    for (int32_t r = 0; r < R; ++r)
        m_rowReversed[static_cast<size_t>(r)] = reverseBits(r, m_rowBits);

    // Every twiddle straight from cos/sin of an exact multiple, so that no
    // error builds up along a table.
    m_columnTwiddles.resize(static_cast<size_t>(R));
    for (int32_t j = 0; j < R / 2; ++j)
    {
        const double angle = 2.0 * kPi * j / R;
        m_columnTwiddles[static_cast<size_t>(j)] = std::cos(angle);
        m_columnTwiddles[static_cast<size_t>(R / 2 + j)] = -std::sin(angle);
    }
    m_rowTwiddleRe.resize(static_cast<size_t>(n));
    m_rowTwiddleIm.resize(static_cast<size_t>(n));
    for (int32_t r = 0; r < R; ++r)
    {
        const int64_t k2 = m_rowReversed[static_cast<size_t>(r)];
        for (int32_t j = 0; j < C; ++j)
        {
            const double angle = 2.0 * kPi * static_cast<double>((k2 * j) % n) / n;
            m_rowTwiddleRe[static_cast<size_t>(r) * C + j] = std::cos(angle);
            m_rowTwiddleIm[static_cast<size_t>(r) * C + j] = -std::sin(angle);
        }
    }
    m_splitRe.resize(static_cast<size_t>(R / 2 + 1) * C);
    m_splitIm.resize(m_splitRe.size());
    for (int32_t k2 = 0; k2 <= R / 2; ++k2)
    {
        for (int32_t k1 = 0; k1 < C; ++k1)
        {
            const double angle = kPi * static_cast<double>(k2 + static_cast<int64_t>(R) * k1) / n;
            m_splitRe[static_cast<size_t>(k2) * C + k1] = std::cos(angle);
            m_splitIm[static_cast<size_t>(k2) * C + k1] = -std::sin(angle);
        }
    }

    m_run.assign(static_cast<size_t>(2 * kRun) * R, 0.0);
    m_re.assign(static_cast<size_t>(stride()), 0.0);
    m_im.assign(static_cast<size_t>(stride()), 0.0);

    m_columnReversed.resize(static_cast<size_t>(C));
    for (int32_t j = 0; j < C; ++j)
        m_columnReversed[static_cast<size_t>(j)] = reverseBits(j, m_columnBits);
    m_stageRe.resize(static_cast<size_t>(C));
    m_stageIm.resize(static_cast<size_t>(C));
    for (int32_t h = 1; h < C; h *= 2)
    {
        for (int32_t j = 0; j < h; ++j)
        {
            const double angle = kPi * j / h;
            m_stageRe[static_cast<size_t>(h - 1 + j)] = std::cos(angle);
            m_stageIm[static_cast<size_t>(h - 1 + j)] = -std::sin(angle);
        }
    }
    m_rowRe.resize(static_cast<size_t>(C));
    m_rowIm.resize(static_cast<size_t>(C));
    m_otherRe.resize(static_cast<size_t>(C));
    m_otherIm.resize(static_cast<size_t>(C));
}

int32_t CSlicedRealFFT::binIndex(int32_t k) const
{
    if (k >= m_half)
        return m_half;
    const int32_t k2 = k & (m_rows - 1);
    const int32_t k1 = k >> m_rowBits;
    return m_rowReversed[static_cast<size_t>(k2)] * m_columns + k1;
}

size_t CSlicedRealFFT::bytes() const
{
    size_t doubles = 0;
    for (const std::vector<double>* v : {&m_columnTwiddles, &m_rowTwiddleRe, &m_rowTwiddleIm, &m_splitRe, &m_splitIm,
                                         &m_run, &m_re, &m_im, &m_stageRe, &m_stageIm, &m_rowRe, &m_rowIm, &m_otherRe,
                                         &m_otherIm})
        doubles += v->capacity();
    const size_t steps = m_columnSteps.capacity() * sizeof(SColumnStep);
    const size_t plan = 6 * sizeof(double) * static_cast<size_t>(m_columns); // at most, for the radix-4 stages
    return doubles * sizeof(double) + (m_rowReversed.capacity() + m_columnReversed.capacity()) * sizeof(int32_t) +
           steps + plan;
}

double CSlicedRealFFT::rowValueCost() const
{
    return kRowCost * (m_columnBits + 1) + kRowBytes * m_byteCost;
}

// The steps one run of columns goes through: copying it in, the stages,
// copying it back. When all of it costs little it is one step; else the
// copies are cut into row ranges and the stages grouped, or, when one
// stage alone costs more than an item should, cut into ranges of its
// butterflies, so that every step costs about kItemTarget. Each step
// reads its share of the run again (a large level's run does not stay in
// cache from one slice to the next).
void CSlicedRealFFT::planColumns()
{
    const int32_t R = m_rows;
    const double values = static_cast<double>(kRun) * R;
    const double copy = values * (0.5 * kRunCopyCost + kRunCopyBytes * m_byteCost);
    const double reload = values * kRunBytes * m_byteCost;
    const double stage = values * kStageCost;
    m_columnSteps.clear();
    const double whole = 2.0 * copy + m_rowBits * stage + reload;
    if (whole <= kItemTarget)
    {
        m_columnSteps.push_back({SColumnStep::All, 0, m_rowBits, 0, R / 2, kItemOverhead + whole});
        return;
    }
    const int32_t copyParts = std::min(R, groupSize(copy / kItemTarget + 1.0, R));
    for (int32_t part = 0; part < copyParts; ++part)
        m_columnSteps.push_back({SColumnStep::Gather, 0, 0, part * R / copyParts, (part + 1) * R / copyParts,
                                 kItemOverhead + copy / copyParts});
    if (stage + reload <= kItemTarget)
    {
        const int32_t group = std::max(1, static_cast<int32_t>((kItemTarget - reload) / stage));
        for (int32_t first = 0; first < m_rowBits; first += group)
        {
            const int32_t last = std::min(m_rowBits, first + group);
            m_columnSteps.push_back(
                {SColumnStep::Stages, first, last, 0, R / 2, kItemOverhead + reload + (last - first) * stage});
        }
    }
    else
    {
        const int32_t parts = std::min(R / 2, groupSize((stage + reload) / kItemTarget + 1.0, R / 2));
        for (int32_t s = 0; s < m_rowBits; ++s)
            for (int32_t part = 0; part < parts; ++part)
                m_columnSteps.push_back({SColumnStep::Stages, s, s + 1, part * (R / 2) / parts,
                                         (part + 1) * (R / 2) / parts, kItemOverhead + (stage + reload) / parts});
    }
    for (int32_t part = 0; part < copyParts; ++part)
        m_columnSteps.push_back({SColumnStep::Scatter, 0, 0, part * R / copyParts, (part + 1) * R / copyParts,
                                 kItemOverhead + copy / copyParts});
}

int32_t CSlicedRealFFT::items(Pass pass) const
{
    const int32_t R = m_rows;
    switch (pass)
    {
    case Pass::Load:
        return R / m_loadRowsPerItem;
    case Pass::ForwardColumns:
    case Pass::InverseColumns:
        return (m_columns / kRun) * static_cast<int32_t>(m_columnSteps.size());
    case Pass::ForwardRows:
    case Pass::InverseRows:
        return R / m_rowsPerItem;
    case Pass::Split:
    case Pass::Fold:
        // Pairs 0 .. R/2 (both ends are rows paired with themselves).
        return (R / 2 + m_pairsPerItem) / m_pairsPerItem;
    case Pass::Store:
        return R / 2 / m_loadRowsPerItem;
    }
    return 0;
}

double CSlicedRealFFT::itemCost(Pass pass, int32_t item) const
{
    const double C = m_columns;
    const double b = m_byteCost;
    switch (pass)
    {
    case Pass::Load:
        return kItemOverhead + C * m_loadRowsPerItem * (kLoadCost + kLoadBytes * b);
    case Pass::ForwardColumns:
    case Pass::InverseColumns:
        return m_columnSteps[static_cast<size_t>(item) % m_columnSteps.size()].cost;
    case Pass::ForwardRows:
    case Pass::InverseRows:
        return kItemOverhead + C * m_rowsPerItem * rowValueCost();
    case Pass::Split:
        return kItemOverhead + 2.0 * C * m_pairsPerItem * (kSplitCost + kSplitBytes * b);
    case Pass::Fold:
        return kItemOverhead + 2.0 * C * m_pairsPerItem * (kFoldCost + kFoldBytes * b);
    case Pass::Store:
        return kItemOverhead + C * m_loadRowsPerItem * (kStoreCost + kStoreBytes * b);
    }
    return 0.0;
}

int32_t CSlicedRealFFT::itemTransformSize(Pass pass) const
{
    switch (pass)
    {
    case Pass::ForwardColumns:
    case Pass::InverseColumns:
        return m_rows;
    case Pass::ForwardRows:
    case Pass::InverseRows:
        return m_columns;
    default:
        return 0;
    }
}

void CSlicedRealFFT::run(Pass pass, int32_t item, const SPorts& ports)
{
    const SLoops& l = loops();
    const int32_t C = m_columns;
    switch (pass)
    {
    case Pass::Load:
        for (int32_t r = item * m_loadRowsPerItem; r < (item + 1) * m_loadRowsPerItem; ++r)
        {
            const int32_t at = (ports.start + 2 * r * C) & ports.mask;
            l.load(m_re.data() + static_cast<size_t>(r) * C, m_im.data() + static_cast<size_t>(r) * C,
                   ports.samples + at, C);
        }
        return;
    case Pass::ForwardColumns:
        columnStep(item, false);
        return;
    case Pass::ForwardRows:
        for (int32_t r = item * m_rowsPerItem; r < (item + 1) * m_rowsPerItem; ++r)
            rowForward(r);
        return;
    case Pass::Split:
        for (int32_t p = item * m_pairsPerItem; p < (item + 1) * m_pairsPerItem && p <= m_rows / 2; ++p)
            split(p, ports.spectrumRe, ports.spectrumIm);
        return;
    case Pass::Fold:
        for (int32_t p = item * m_pairsPerItem; p < (item + 1) * m_pairsPerItem && p <= m_rows / 2; ++p)
            fold(p);
        return;
    case Pass::InverseRows:
        for (int32_t r = item * m_rowsPerItem; r < (item + 1) * m_rowsPerItem; ++r)
            rowInverse(r);
        return;
    case Pass::InverseColumns:
        columnStep(item, true);
        return;
    case Pass::Store:
        for (int32_t r = m_rows / 2 + item * m_loadRowsPerItem; r < m_rows / 2 + (item + 1) * m_loadRowsPerItem; ++r)
        {
            const int32_t at = (ports.outputStart + 2 * r * C - m_half) & ports.mask;
            l.add(ports.output + at, m_re.data() + static_cast<size_t>(r) * C,
                  m_im.data() + static_cast<size_t>(r) * C, C);
        }
        return;
    }
}

// A step of a run of columns; the inverse works on the swapped arrays,
// where the forward butterflies compute the inverse ones.
void CSlicedRealFFT::columnStep(int32_t item, bool inverse)
{
    const SLoops& l = loops();
    const int32_t steps = static_cast<int32_t>(m_columnSteps.size());
    const SColumnStep& step = m_columnSteps[static_cast<size_t>(item % steps)];
    const int32_t c0 = item / steps * kRun;
    const int32_t R = m_rows;
    double* re = inverse ? m_im.data() : m_re.data();
    double* im = inverse ? m_re.data() : m_im.data();
    const double* twr = m_columnTwiddles.data();
    const double* twi = m_columnTwiddles.data() + R / 2;
    if (step.kind == SColumnStep::All || step.kind == SColumnStep::Gather)
        l.gather(m_run.data(), re, im, step.from, step.kind == SColumnStep::All ? R : step.to, m_columns, c0);
    if (step.kind == SColumnStep::All || step.kind == SColumnStep::Stages)
    {
        if (inverse)
            l.dit(m_run.data(), twr, twi, R, m_rowBits, step.first, step.last, step.from, step.to);
        else
            l.dif(m_run.data(), twr, twi, R, step.first, step.last, step.from, step.to);
    }
    if (step.kind == SColumnStep::All || step.kind == SColumnStep::Scatter)
        l.scatter(m_run.data(), re, im, step.kind == SColumnStep::All ? 0 : step.from,
                  step.kind == SColumnStep::All ? R : step.to, m_columns, c0);
}

void CSlicedRealFFT::rowForward(int32_t row)
{
    const size_t at = static_cast<size_t>(row) * m_columns;
    loops().multiply(m_re.data() + at, m_im.data() + at, m_rowTwiddleRe.data() + at, m_rowTwiddleIm.data() + at,
                     m_columns);
    transformRow(m_re.data() + at, m_im.data() + at);
}

void CSlicedRealFFT::rowInverse(int32_t row)
{
    const size_t at = static_cast<size_t>(row) * m_columns;
    transformRow(m_im.data() + at, m_re.data() + at);
    loops().multiply(m_im.data() + at, m_re.data() + at, m_rowTwiddleRe.data() + at, m_rowTwiddleIm.data() + at,
                     m_columns);
}

// The forward C-point transform of one row, in place, natural order in and
// out.
void CSlicedRealFFT::transformRow(double* re, double* im)
{
    const int32_t C = m_columns;
#if ZELVAR_WIDE_VECTORS
    if (useWideVectors() && CStockhamPlan::supports(C))
    {
        if (m_plan.forward(re, im, m_otherRe.data(), m_otherIm.data(), false))
        {
            std::copy_n(m_otherRe.data(), C, re);
            std::copy_n(m_otherIm.data(), C, im);
        }
        return;
    }
#endif
    // Radix-2 decimation in time on a bit-reversed copy.
    double* zr = m_rowRe.data();
    double* zi = m_rowIm.data();
    for (int32_t j = 0; j < C; ++j)
    {
        zr[m_columnReversed[static_cast<size_t>(j)]] = re[j];
        zi[m_columnReversed[static_cast<size_t>(j)]] = im[j];
    }
    for (int32_t h = 1; h < C; h *= 2)
    {
        const double* wr = m_stageRe.data() + (h - 1);
        const double* wi = m_stageIm.data() + (h - 1);
        for (int32_t g = 0; g < C; g += 2 * h)
        {
            for (int32_t j = 0; j < h; ++j)
            {
                const double yr = zr[g + h + j], yi = zi[g + h + j];
                const double tr = wr[j] * yr - wi[j] * yi;
                const double ti = wr[j] * yi + wi[j] * yr;
                const double xr = zr[g + j], xi = zi[g + j];
                zr[g + j] = xr + tr;
                zi[g + j] = xi + ti;
                zr[g + h + j] = xr - tr;
                zi[g + h + j] = xi - ti;
            }
        }
    }
    std::copy_n(zr, C, re);
    std::copy_n(zi, C, im);
}

// Pair p of the split: bins k2 = p and R - p of every k1. Row rev(p) holds
// bins p + R k1, row rev(R - p) bins (R - p) + R k1 = n - (p + R (C-1-k1)):
// element k1 of one pairs with element C - 1 - k1 of the other. Row 0
// (p = 0) pairs with itself shifted: bins R k1 and n - R k1 = R (C - k1).
void CSlicedRealFFT::split(int32_t p, double* xr, double* xi)
{
    const int32_t R = m_rows, C = m_columns, n = m_half;
    const double* zr = m_re.data();
    const double* zi = m_im.data();
    const double* wr = m_splitRe.data() + static_cast<size_t>(p) * C;
    const double* wi = m_splitIm.data() + static_cast<size_t>(p) * C;
    if (p == 0)
    {
        xr[0] = zr[0] + zi[0];
        xi[0] = 0.0;
        xr[n] = zr[0] - zi[0];
        xi[n] = 0.0;
        for (int32_t k1 = 1; k1 <= C / 2; ++k1)
        {
            const int32_t m = C - k1;
            const double er = 0.5 * (zr[k1] + zr[m]), ei = 0.5 * (zi[k1] - zi[m]);
            const double dr = 0.5 * (zr[k1] - zr[m]), di = 0.5 * (zi[k1] + zi[m]);
            const double u = wr[k1] * di + wi[k1] * dr;
            const double v = wr[k1] * dr - wi[k1] * di;
            xr[k1] = er + u;
            xi[k1] = ei - v;
            xr[m] = er - u;
            xi[m] = -ei - v;
        }
        return;
    }
    const size_t a = static_cast<size_t>(m_rowReversed[static_cast<size_t>(p)]) * C;
    const size_t b = static_cast<size_t>(m_rowReversed[static_cast<size_t>(R - p)]) * C;
    if (p == R / 2)
    {
        // The row pairs with itself read backwards: its first half gives
        // both halves.
        for (int32_t k1 = 0; k1 < C / 2; ++k1)
        {
            const int32_t m = C - 1 - k1;
            const double er = 0.5 * (zr[a + k1] + zr[a + m]), ei = 0.5 * (zi[a + k1] - zi[a + m]);
            const double dr = 0.5 * (zr[a + k1] - zr[a + m]), di = 0.5 * (zi[a + k1] + zi[a + m]);
            const double u = wr[k1] * di + wi[k1] * dr;
            const double v = wr[k1] * dr - wi[k1] * di;
            xr[a + k1] = er + u;
            xi[a + k1] = ei - v;
            xr[a + m] = er - u;
            xi[a + m] = -ei - v;
        }
        return;
    }
    loops().split(xr + a, xi + a, xr + b, xi + b, zr + a, zi + a, zr + b, zi + b, wr, wi, C);
}

// Pair p of the fold, in place in the buffer (the pairs as in split).
void CSlicedRealFFT::fold(int32_t p)
{
    const int32_t R = m_rows, C = m_columns, n = m_half;
    const double scale = 0.5 / n;
    double* zr = m_re.data();
    double* zi = m_im.data();
    const double* wr = m_splitRe.data() + static_cast<size_t>(p) * C;
    const double* wi = m_splitIm.data() + static_cast<size_t>(p) * C;
    // One pair of bins, k at index i and n - k at index m (the same index
    // for k = n/2), with W = exp(-i pi k / n) at w.
    auto foldPair = [&](size_t i, size_t m, size_t w) {
        const double xr = zr[i], xi = zi[i], yr = zr[m], yi = zi[m];
        const double sr = xr + yr, si = xi - yi;
        const double dr = xr - yr, di = xi + yi;
        const double u = wr[w] * di - wi[w] * dr;
        const double v = wr[w] * dr + wi[w] * di;
        zr[i] = scale * (sr - u);
        zi[i] = scale * (si + v);
        zr[m] = scale * (sr + u);
        zi[m] = scale * (-si + v);
    };
    if (p == 0)
    {
        // Bin 0 with the Nyquist bin, which has no place of its own in the
        // complex transform.
        const double x0 = zr[0], xn = zr[n];
        zr[0] = scale * (x0 + xn);
        zi[0] = scale * (x0 - xn);
        zr[n] = 0.0;
        zi[n] = 0.0;
        for (int32_t k1 = 1; k1 <= C / 2; ++k1)
            foldPair(static_cast<size_t>(k1), static_cast<size_t>(C - k1), static_cast<size_t>(k1));
        return;
    }
    const size_t a = static_cast<size_t>(m_rowReversed[static_cast<size_t>(p)]) * C;
    const size_t b = static_cast<size_t>(m_rowReversed[static_cast<size_t>(R - p)]) * C;
    if (p == R / 2)
    {
        for (int32_t k1 = 0; k1 < C / 2; ++k1)
            foldPair(a + static_cast<size_t>(k1), a + static_cast<size_t>(C - 1 - k1), static_cast<size_t>(k1));
        return;
    }
    loops().fold(zr + a, zi + a, zr + b, zi + b, wr, wi, scale, C);
}

void CSlicedRealFFT::forward(const double* samples, double* re, double* im)
{
    SPorts ports;
    ports.samples = samples;
    ports.mask = std::numeric_limits<int32_t>::max();
    ports.spectrumRe = re;
    ports.spectrumIm = im;
    for (Pass pass : {Pass::Load, Pass::ForwardColumns, Pass::ForwardRows, Pass::Split})
        for (int32_t i = 0; i < items(pass); ++i)
            run(pass, i, ports);
    std::fill(re + bins(), re + stride(), 0.0);
    std::fill(im + bins(), im + stride(), 0.0);
}

void CSlicedRealFFT::inverse(const double* re, const double* im, double* samples)
{
    std::copy_n(re, bins(), m_re.data());
    std::copy_n(im, bins(), m_im.data());
    for (Pass pass : {Pass::Fold, Pass::InverseRows, Pass::InverseColumns})
        for (int32_t i = 0; i < items(pass); ++i)
            run(pass, i, SPorts());
    // Store adds the second half; the first is read out directly.
    for (int32_t m = 0; m < m_half / 2; ++m)
    {
        samples[2 * m] = m_re[static_cast<size_t>(m)];
        samples[2 * m + 1] = m_im[static_cast<size_t>(m)];
    }
    std::fill(samples + m_half, samples + size(), 0.0);
    SPorts ports;
    ports.output = samples;
    ports.outputStart = m_half;
    ports.mask = std::numeric_limits<int32_t>::max();
    for (int32_t i = 0; i < items(Pass::Store); ++i)
        run(Pass::Store, i, ports);
}
