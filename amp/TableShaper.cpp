#include "amp/TableShaper.h"

#include "amp/TubeCurves.h"
#include "spectral/WideVectors.h"

#if ZELVAR_WIDE_VECTORS
#include <immintrin.h>
#endif

namespace {

#if ZELVAR_WIDE_VECTORS
// The shaper's formula on four samples at once. Every step is the scalar
// one's IEEE operation in the same order, the selects included: max(t, 0)
// gives 0 for a NaN t as the scalar select does, and the entries are
// fetched by index. Built for AVX2 without FMA, so that the compiler
// cannot fuse a multiply and an add into one differently rounded step.
__attribute__((target("avx2"))) int32_t shapeFourAtATime(double* v, int32_t count, double gain, const double* T, int32_t last,
                                            double s, double step)
{
    const __m256d vGain = _mm256_set1_pd(gain);
    const __m256d vS = _mm256_set1_pd(s);
    const __m256d vStep = _mm256_set1_pd(step);
    const __m256d vZero = _mm256_setzero_pd();
    const __m256d vOne = _mm256_set1_pd(1.0);
    const __m256d vTop = _mm256_set1_pd(static_cast<double>(last - 1));
    const __m256d vLast = _mm256_set1_pd(static_cast<double>(last));
    int32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const __m256d x = _mm256_mul_pd(_mm256_loadu_pd(v + i), vGain);
        const __m256d t = _mm256_add_pd(_mm256_mul_pd(vS, x), vS);
        const __m256d low = _mm256_max_pd(t, vZero);
        const __m128i index = _mm256_cvttpd_epi32(_mm256_min_pd(low, vTop));
        const __m256d beyondTop = _mm256_cmp_pd(t, vLast, _CMP_GE_OQ);
        // Each segment's two entries are neighbours: one 16-byte load per
        // sample and a transpose beat two gathers.
        const __m128d p0 = _mm_loadu_pd(T + _mm_cvtsi128_si32(index));
        const __m128d p1 = _mm_loadu_pd(T + _mm_extract_epi32(index, 1));
        const __m128d p2 = _mm_loadu_pd(T + _mm_extract_epi32(index, 2));
        const __m128d p3 = _mm_loadu_pd(T + _mm_extract_epi32(index, 3));
        const __m256d even = _mm256_insertf128_pd(_mm256_castpd128_pd256(p0), p2, 1);
        const __m256d odd = _mm256_insertf128_pd(_mm256_castpd128_pd256(p1), p3, 1);
        const __m256d below = _mm256_unpacklo_pd(even, odd);
        const __m256d above = _mm256_unpackhi_pd(even, odd);
        const __m256d anchor = _mm256_blendv_pd(below, above, beyondTop);
        const __m256d inside = _mm256_sub_pd(_mm256_add_pd(x, vOne), _mm256_mul_pd(_mm256_cvtepi32_pd(index), vStep));
        const __m256d offset = _mm256_blendv_pd(inside, _mm256_sub_pd(x, vOne), beyondTop);
        const __m256d y = _mm256_add_pd(anchor, _mm256_mul_pd(_mm256_mul_pd(_mm256_sub_pd(above, below), vS), offset));
        _mm256_storeu_pd(v + i, _mm256_blendv_pd(y, x, _mm256_cmp_pd(x, x, _CMP_UNORD_Q)));
    }
    return i;
}
#endif

} // namespace


CTableShaper::CTableShaper(int32_t N)
    : m_size(N == kPowerAmpCurveLength ? kPowerAmpCurveLength : kTubeCurveLength),
      m_table{m_size, m_size == kPowerAmpCurveLength ? powerAmpCurve() : tubeCurve(kTubeCurveCount - 1)},
      m_last(m_size - 1),
      m_entriesPerUnit(static_cast<double>(m_last) / 2.0),
      m_step(2.0 / static_cast<double>(m_last))
{
    formSegments();
}

void CTableShaper::formSegments()
{
    const double* T = m_table.values;
    double integral = 0.0; // F at the segment's left end
    for (int32_t i = 0; i < m_last; ++i)
    {
        m_slopes[i] = (T[i + 1] - T[i]) * m_entriesPerUnit;
        m_starts[i] = static_cast<double>(i) * m_step;
        // The line through the segment's left end x0 = i h - 1, in powers of x.
        const double x0 = m_starts[i] - 1.0;
        const double k = T[i] - m_slopes[i] * x0;
        const double h = 0.5 * m_slopes[i];
        m_records[i][0] = integral - x0 * (k + h * x0);
        m_records[i][1] = k;
        m_records[i][2] = h;
        m_records[i][3] = 0.0;
        integral += m_step * (T[i] + T[i + 1]) * 0.5;
    }
}

void CTableShaper::selectCurve(int32_t i)
{
    if (m_size == kPowerAmpCurveLength)
    {
        m_table.values = powerAmpCurve();
    }
    else
    {
        const double* curve = tubeCurve(i);
        m_table.values = curve ? curve : tubeCurve(0);
    }
    formSegments();
}

void CTableShaper::shapeRun(double* v, int32_t count, double gain)
{
    if (count <= 0)
        return;
    const double* T = m_table.values;
    int32_t done = 0;
#if ZELVAR_WIDE_VECTORS
    if (useWideVectors())
        done = shapeFourAtATime(v, count, gain, T, m_last, m_entriesPerUnit, m_step);
#endif
    for (int32_t i = done; i < count; ++i)
        v[i] = value(v[i] * gain, T, m_slopes, m_starts, m_last, m_entriesPerUnit);
    m_lastOutput = v[count - 1];
}
