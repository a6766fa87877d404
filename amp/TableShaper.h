// A memoryless waveshaper: the input is bent through a constant curve that
// samples -1..+1 at equally spaced points, interpolated linearly between
// neighbouring entries and extended linearly beyond both ends along the
// first and last segments. One object per tube or power-amp stage and
// channel; shaping allocates nothing.
#pragma once

#include "spectral/VectorPair.h"

#include <cstdint>

class CTableShaper
{
public:
    // The selected curve: its number of entries and a pointer into the
    // constant curve data. The shaper owns this reference, never the values.
    struct CTableRef
    {
        int32_t length;
        const double* values;
    };

    // N = 51 builds a power-amp shaper on the power-amp curve; any other N
    // builds a tube shaper of 101 entries on tube curve 4, so the table size
    // always matches the curve it indexes.
    explicit CTableShaper(int32_t N);

    // Tube shaper: i = 0..3 selects tube curve i + 1, anything else tube
    // curve 1. Power-amp shaper: there is one curve, so i is ignored.
    void selectCurve(int32_t i);

    // Returns the shaped sample and keeps it as the last output.
    //
    // Three cases share one formula, anchor + slope * s * offset, with s the
    // entries per unit input and h the input step between entries:
    //  - t <= -1 (more than one step below -1): the first segment extended,
    //    T[0] + (T[1] - T[0]) s (x + 1);
    //  - t >= M (at or beyond +1): the last segment extended,
    //    T[M] + (T[M] - T[M-1]) s (x - 1);
    //  - otherwise segment i = trunc(t), T[i] + (T[i+1] - T[i]) s (x + 1 - i h).
    //    Between -1 - h and -1, t truncates to 0 and the first segment is
    //    used, which is the same line as the left extension.
    // t is clamped before the conversion, so a NaN or a huge input never
    // reaches an undefined int conversion, and the case is chosen with
    // selects rather than branches: in a saturating amplifier the input
    // crosses the curve's ends all the time, which branches would mispredict.
    // A NaN has no place on the curve and is passed on, so the fault stays
    // visible downstream instead of turning into an arbitrary curve value.
    double shape(double x)
    {
        m_lastOutput = value(x, m_table.values, m_slopes, m_starts, m_last, m_entriesPerUnit);
        return m_lastOutput;
    }

    // The two channels' stages at once: {left.shape(x[0]), right.shape(x[1])},
    // lane by lane the same operations.
    static ZELVAR_PAIR_INLINE DoublePair shapeBoth(CTableShaper& left, CTableShaper& right, DoublePair x);

    // v[i] = shape(v[i] * gain) for i < count, in order. Where the processor
    // has AVX2 the run is shaped four samples at a time, with the very same
    // operations on each sample, so the results are identical.
    void shapeRun(double* v, int32_t count, double gain);

    double lastOutput() const { return m_lastOutput; }
    int32_t tableSize() const { return m_size; }
    const CTableRef& table() const { return m_table; }

    // ---- the curve segment by segment, for the anti-aliased stages ----
    // The segment (0 .. M-1) whose line is the curve at x: the first one
    // below -1, the last one from +1 on, as shape() chooses them. A NaN
    // gives segment 0.
    int32_t segmentOf(double x) const
    {
        const double top = static_cast<double>(m_last - 1);
        const double t = m_entriesPerUnit * x + m_entriesPerUnit;
        const double low = t > 0.0 ? t : 0.0;
        return static_cast<int32_t>(low < top ? low : top);
    }
    // Segment i as four numbers side by side, for loading in one go:
    // {A, k, h, 0}. Its line is k + 2 h x, the curve wherever x lies on the
    // segment (or beyond the ends, along the extended lines), and the
    // curve's antiderivative there is F(x) = A + x (k + h x), with F(-1) = 0.
    const double* segmentRecord(int32_t i) const { return m_records[i]; }
    double antiderivativeAt(int32_t i, double x) const
    {
        const double* r = m_records[i];
        return r[0] + x * (r[1] + r[2] * x);
    }
    double entriesPerUnit() const { return m_entriesPerUnit; }
    int32_t lastSegment() const { return m_last - 1; }

private:
    // slopes[i] = (T[i + 1] - T[i]) s and starts[i] = i h are formed once
    // per curve: the same values the formula forms, found by the index
    // rather than computed from it, which shortens the way to the output.
    static double value(double x, const double* T, const double* slopes, const double* starts, int32_t last,
                        double s)
    {
        const double top = static_cast<double>(last - 1);
        const double t = s * x + s; // fractional entry index of x
        const double low = t > 0.0 ? t : 0.0;
        const int32_t i = static_cast<int32_t>(low < top ? low : top);
        const int32_t beyondTop = t >= static_cast<double>(last);
        // When beyond the top, i is M - 1 and T[i + 1] is the anchor T[M].
        const double anchor = T[i + beyondTop];
        const double offsets[2] = {x + 1.0 - starts[i], x - 1.0};
        const double y = anchor + slopes[i] * offsets[beyondTop];
        return x != x ? x : y;
    }
    void formSegments();

    static constexpr int32_t kMaxSegments = 100;

    int32_t m_size;
    CTableRef m_table;
    double m_slopes[kMaxSegments] = {};
    double m_starts[kMaxSegments] = {};
    double m_records[kMaxSegments][4] = {};
    int32_t m_last;          // index of the last entry, M: 100 or 50
    double m_entriesPerUnit; // s = M / 2: 50 or 25
    double m_step;           // h = 2 / M
    double m_lastOutput = 0.0;
};

ZELVAR_PAIR_INLINE DoublePair CTableShaper::shapeBoth(CTableShaper& left, CTableShaper& right, DoublePair x)
{
    const DoublePair s = {left.m_entriesPerUnit, right.m_entriesPerUnit};
    const DoublePair top = {static_cast<double>(left.m_last - 1), static_cast<double>(right.m_last - 1)};
    const DoublePair last = {static_cast<double>(left.m_last), static_cast<double>(right.m_last)};
    const DoublePair zero = {0.0, 0.0};
    const DoublePair one = {1.0, 1.0};
    const DoublePair t = s * x + s;
    const DoublePair low = t > zero ? t : zero;
    const DoublePair clamped = low < top ? low : top;
    const int32_t i0 = static_cast<int32_t>(clamped[0]);
    const int32_t i1 = static_cast<int32_t>(clamped[1]);
    const MaskPair beyondTop = t >= last;
    const DoublePair anchor = {left.m_table.values[i0 - static_cast<int32_t>(beyondTop[0])],
                               right.m_table.values[i1 - static_cast<int32_t>(beyondTop[1])]};
    const DoublePair slope = {left.m_slopes[i0], right.m_slopes[i1]};
    const DoublePair start = {left.m_starts[i0], right.m_starts[i1]};
    const DoublePair offset = beyondTop ? x - one : x + one - start;
    const DoublePair y = anchor + slope * offset;
    const DoublePair shaped = x != x ? x : y;
    left.m_lastOutput = shaped[0];
    right.m_lastOutput = shaped[1];
    return shaped;
}
