/*
 * Tests a waveshaper that maps each sample through a breakpoint curve by linear interpolation. The
 * table size picks the curve family: 101 entries for the four tube curves, 51 for the power-amp
 * curve. The shaper points at shared constant data instead of holding a copy. Entry i sits at
 * input -1 + 2i/(size-1). Past +1 the last segment's line continues; below -1, tube curves give
 * entry 0 while the power-amp curve continues its first segment. Runs, in wide and portable form,
 * must match single samples bit for bit, and per-segment records give each segment's line and an
 * antiderivative.
 */
#include "amp/TableShaper.h"
#include "amp/TubeCurves.h"
#include "spectral/WideVectors.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{

// One curve under test: the shaper size that selects its family, the selectCurve argument, and the
// table the shaper must then use.
struct CurveCase
{
    const char* name;
    int32_t size;      // shaper size
    int32_t selector;  // selectCurve argument
    const double* curve;
};

std::vector<CurveCase> allCurves()
{
    return {{"tube 1", 101, 0, tubeCurve(0)},
            {"tube 2", 101, 1, tubeCurve(1)},
            {"tube 3", 101, 2, tubeCurve(2)},
            {"tube 4", 101, 3, tubeCurve(3)},
            {"power amp", 51, 0, powerAmpCurve()}};
}

// The input at which entry i is hit. For size 101 the step is 0.02 and entry 50 sits at 0.0; for
// size 51 the step is 0.04 and entry 25 sits at 0.0.
double inputOfEntry(int32_t i, int32_t size)
{
    return -1.0 + i * (2.0 / (size - 1));
}

} // namespace

TEST(TableShaper, ConstructionPicksCurveBySizeAndRefersToItWithoutCopying)
{
    // A 101-entry shaper starts on tube curve index 3 before any selectCurve call.
    CTableShaper tube(101);
    EXPECT_EQ(tube.tableSize(), 101);
    EXPECT_EQ(tube.table().length, 101);
    EXPECT_EQ(tube.table().values, tubeCurve(3));
    EXPECT_EQ(tube.lastOutput(), 0.0);

    CTableShaper power(51);
    EXPECT_EQ(power.table().length, 51);
    EXPECT_EQ(power.table().values, powerAmpCurve());

    // Two shapers share the constant curve data.
    CTableShaper other(101);
    // Equal pointers show the table is referenced, not copied.
    EXPECT_EQ(other.table().values, tube.table().values);
}

TEST(TableShaper, SelectCurveFallsBackToTubeCurve1OutsideItsRange)
{
    const struct
    {
        int32_t selector;
        int32_t expected;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {7, 0}, {-1, 0}, {INT_MIN, 0}, {INT_MAX, 0}};
    // Only 0 to 3 select a tube curve. Anything else, including the int extremes, falls back to
    // index 0, and the length stays 101.
    for (const auto& c : cases)
    {
        CTableShaper shaper(101);
        shaper.selectCurve(c.selector);
        EXPECT_EQ(shaper.table().values, tubeCurve(c.expected)) << "selector " << c.selector;
        EXPECT_EQ(shaper.table().length, 101);
    }

    // The power-amp shaper has a single curve, so no selector changes it.
    CTableShaper power(51);
    for (int32_t selector : {0, 3, 7, -1})
    {
        power.selectCurve(selector);
        EXPECT_EQ(power.table().values, powerAmpCurve());
        EXPECT_EQ(power.table().length, 51);
    }
}

// Entries typed a second time, independently of the curve source.
TEST(TableShaper, SpotCheckedEntriesMatchTheMeasuredValues)
{
    const struct
    {
        int32_t curve; // 1..4 tube, 5 power amp
        int32_t index;
        double value;
    } entries[] = {
        {1, 0, 1.0},         {1, 23, 0.999998},    {1, 49, 0.06972024},   {1, 50, 7.867881e-08},
        {1, 77, -0.793613},  {1, 100, -0.806252},  {2, 19, 0.4485116},    {2, 47, 0.09141324},
        {2, 50, -9.90729e-08}, {2, 78, -0.897203}, {2, 99, -0.997787},    {2, 100, -1.0},
        {3, 0, 0.4120903},   {3, 22, 0.41209},     {3, 50, -1.68299e-07}, {3, 74, -0.710256},
        {3, 89, -0.90364},   {4, 18, 0.5264169},   {4, 37, 0.4377544},    {4, 50, 2.052638e-07},
        {4, 68, -0.681505},  {4, 95, -0.973952},   {5, 1, 0.975503},      {5, 24, 0.07141961},
        {5, 25, -0.00107028}, {5, 49, -0.97551},   {5, 50, -1.0},
    };
    for (const auto& e : entries)
    {
        // Curve 5 in the table means the power-amp curve; 1 to 4 map to tube indices 0 to 3.
        const bool power = e.curve == 5;
        const double* curve = power ? powerAmpCurve() : tubeCurve(e.curve - 1);
        EXPECT_EQ(curve[e.index], e.value) << "curve " << e.curve << " entry " << e.index;

        CTableShaper shaper(power ? 51 : 101);
        shaper.selectCurve(e.curve - 1);
        // Feeding an entry's own input must return that entry, which checks the index-to-input
        // mapping as well as the data.
        EXPECT_NEAR(shaper.shape(inputOfEntry(e.index, power ? 51 : 101)), e.value, 1e-12)
            << "curve " << e.curve << " entry " << e.index;
    }
}

TEST(TableShaper, EndsAndCentreGiveTheEntriesExactly)
{
    for (const auto& c : allCurves())
    {
        CTableShaper shaper(c.size);
        shaper.selectCurve(c.selector);
        const int32_t M = c.size - 1;
        // M / 2 is the centre entry (50 for size 101, 25 for size 51) and is hit by input 0.
        EXPECT_EQ(shaper.shape(0.0), c.curve[M / 2]) << c.name;
        EXPECT_EQ(shaper.shape(-1.0), c.curve[0]) << c.name;
        EXPECT_EQ(shaper.shape(1.0), c.curve[M]) << c.name;
        EXPECT_EQ(shaper.lastOutput(), c.curve[M]) << c.name;
    }

    CTableShaper tube1(101);
    tube1.selectCurve(0);
    EXPECT_EQ(tube1.shape(0.0), 7.867881e-08);

    CTableShaper tube2(101);
    tube2.selectCurve(1);
    // Past +1 the last segment extends. Tube 2 has -0.997787 and -1.0 at 0.98 and 1.0, so 1.5
    // gives -1.0 - 0.002213 x 25 = -1.055325.
    EXPECT_NEAR(tube2.shape(1.5), -1.055325, 1e-12);
    EXPECT_NEAR(tube2.lastOutput(), -1.055325, 1e-12);
}

TEST(TableShaper, TubeCurvesSaturateAtTheFirstEntryForLargeNegativeInputs)
{
    for (int32_t k = 0; k < kTubeCurveCount; ++k)
    {
        CTableShaper shaper(101);
        shaper.selectCurve(k);
        // Even the most negative double gives entry 0 exactly.
        for (double x : {-1.01, -1.02, -1.5, -3.0, -1e6, -1e30, -std::numeric_limits<double>::max()})
            EXPECT_EQ(shaper.shape(x), tubeCurve(k)[0]) << "curve " << k + 1 << " x " << x;
    }
}

TEST(TableShaper, HugeInputsExtrapolateTheEndSegmentsWithoutOverflow)
{
    CTableShaper tube(101);
    tube.selectCurve(1);
    const double* t = tubeCurve(1);
    for (double x : {2.0, 1e9, 1e30})
        EXPECT_DOUBLE_EQ(tube.shape(x), t[100] + (t[100] - t[99]) * 50.0 * (x - 1.0)) << x;

    CTableShaper power(51);
    const double* p = powerAmpCurve();
    // The power-amp curve extends its first segment below -1, with 25 = 1/h for size 51.
    for (double x : {-1e30, -1e9, -2.0})
        EXPECT_DOUBLE_EQ(power.shape(x), p[0] + (p[1] - p[0]) * 25.0 * (x + 1.0)) << x;
    for (double x : {2.0, 1e9, 1e30})
        EXPECT_DOUBLE_EQ(power.shape(x), p[50] + (p[50] - p[49]) * 25.0 * (x - 1.0)) << x;
}

TEST(TableShaper, NaNInputGivesNaNWithoutIndexing)
{
    for (const auto& c : allCurves())
    {
        CTableShaper shaper(c.size);
        shaper.selectCurve(c.selector);
        // NaN comes out as NaN. The next finite sample is then shaped normally, so the NaN leaves
        // no lasting state.
        EXPECT_TRUE(std::isnan(shaper.shape(std::numeric_limits<double>::quiet_NaN()))) << c.name;
        EXPECT_TRUE(std::isnan(shaper.lastOutput())) << c.name;
        // A finite sample afterwards is shaped normally again.
        EXPECT_EQ(shaper.shape(-1.0), c.curve[0]) << c.name;
    }
}

// Linear interpolation: the value at each breakpoint is approached from
// both sides, and each segment's midpoint is the mean of its two entries.
TEST(TableShaper, ShapeIsContinuousAndLinearBetweenBreakpoints)
{
    const double eps = 1e-9;
    for (const auto& c : allCurves())
    {
        CTableShaper shaper(c.size);
        shaper.selectCurve(c.selector);
        const int32_t M = c.size - 1;
        const double h = 2.0 / M;
        for (int32_t i = 0; i <= M; ++i)
        {
            const double x = inputOfEntry(i, c.size);
            // Stepping 1e-9 to either side must stay within 1e-8 of the entry, so there is no jump
            // at a breakpoint.
            EXPECT_NEAR(shaper.shape(x - eps), c.curve[i], 1e-8) << c.name << " left of entry " << i;
            EXPECT_NEAR(shaper.shape(x + eps), c.curve[i], 1e-8) << c.name << " right of entry " << i;
            if (i < M)
            {
                // Halfway along a segment the output is the mean of the segment's two ends.
                EXPECT_NEAR(shaper.shape(x + h / 2), (c.curve[i] + c.curve[i + 1]) / 2, 1e-12)
                    << c.name << " middle of segment " << i;
            }
        }
        // Where the left extension meets the first segment (one step below -1).
        const double xLow = -1.0 - h;
        // One step below -1 the first segment's line has fallen by one entry difference, and the
        // shaper is checked to be continuous and linear there too.
        const double yLow = c.curve[0] - (c.curve[1] - c.curve[0]);
        EXPECT_NEAR(shaper.shape(xLow - eps), yLow, 1e-8) << c.name;
        EXPECT_NEAR(shaper.shape(xLow + eps), yLow, 1e-8) << c.name;
        EXPECT_NEAR(shaper.shape(-1.0 - h / 2), (c.curve[0] + yLow) / 2, 1e-12) << c.name;
    }
}

TEST(TableShaper, EveryCurveIsInvertingAndTubeCurvesAreFlatAtTheNegativeEnd)
{
    for (const auto& c : allCurves())
    {
        CTableShaper shaper(c.size);
        shaper.selectCurve(c.selector);
        for (int32_t k = 1; k <= 200; ++k)
        {
            const double x = k / 100.0;
            // Across 0.01 to 2.0, positive inputs give negative outputs and negative inputs give
            // positive ones.
            EXPECT_LT(shaper.shape(x), 0.0) << c.name << " x " << x;
            EXPECT_GT(shaper.shape(-x), 0.0) << c.name << " x " << -x;
        }
    }
    for (int32_t k = 0; k < kTubeCurveCount; ++k)
        for (int32_t i = 1; i <= 19; ++i)
            EXPECT_NEAR(tubeCurve(k)[i], tubeCurve(k)[0], 1e-7 + 1e-15) << "curve " << k + 1 << " entry " << i;
}

// A run shaped at once equals the same samples shaped one by one, bit for
// bit, in the wide build and the portable one: across every segment, on
// and around the segment and table edges, far outside, and for NaN and
// infinities; the last output is the run's last.
TEST(TableShaper, RunsEqualSampleBySampleBitForBit)
{
    std::vector<double> x;
    // 8001 inputs spaced 1/1700 cover roughly -2.35 to 2.35, crossing every segment and both
    // extensions.
    for (int32_t k = -4000; k <= 4000; ++k)
        x.push_back(k / 1700.0);
    for (int32_t m : {51, 101})
        for (int32_t i = -2; i <= m + 1; ++i)
        {
            // For both sizes, every breakpoint from two steps below -1 to two above +1, plus the
            // adjacent doubles on each side.
            const double edge = -1.0 + 2.0 * i / (m - 1);
            x.insert(x.end(), {edge, std::nextafter(edge, -10.0), std::nextafter(edge, 10.0)});
        }
    const double inf = std::numeric_limits<double>::infinity();
    x.insert(x.end(), {0.0, -0.0, 1e300, -1e300, 3e9, -3e9, inf, -inf, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::denorm_min(), 0.5});

    for (const bool wide : {true, false})
        for (const auto& c : allCurves())
            for (const double gain : {1.0, 0.37, -2.5})
            {
                SCOPED_TRACE(std::string(c.name) + (wide ? " wide" : " portable") + " gain " + std::to_string(gain));
                // Chooses the wide or the portable run path; it is restored to true after each
                // case.
                allowWideVectors(wide);
                CTableShaper single(c.size), run(c.size);
                single.selectCurve(c.selector);
                run.selectCurve(c.selector);
                std::vector<double> v = x;
                // shapeRun works in place and applies the gain before shaping, so each result must
                // equal shape(x * gain). memcmp also separates the sign of zero and NaN bit
                // patterns.
                run.shapeRun(v.data(), static_cast<int32_t>(v.size()), gain);
                for (size_t i = 0; i < x.size(); ++i)
                {
                    const double y = single.shape(x[i] * gain);
                    ASSERT_EQ(std::memcmp(&y, &v[i], sizeof y), 0) << "x " << x[i] << ": " << y << " vs " << v[i];
                }
                const double last = run.lastOutput();
                // After a run, lastOutput is the run's final sample.
                EXPECT_EQ(std::memcmp(&v.back(), &last, sizeof last), 0);
                allowWideVectors(true);
            }
}

// The segment records of the anti-aliased stages, on every curve: each
// segment's line is the curve on it (and beyond the ends), its
// antiderivative starts at 0 at -1 and runs on without a step from segment
// to segment, and its slope is the line.
TEST(TableShaper, SegmentRecordsGiveTheCurveAndItsAntiderivative)
{
    for (const CurveCase& c : allCurves())
    {
        SCOPED_TRACE(c.name);
        CTableShaper shaper(c.size);
        shaper.selectCurve(c.selector);
        // segmentOf clamps every input into segments 0 to lastSegment.
        const int32_t last = shaper.lastSegment();
        auto line = [&](int32_t i, double x) {
            const double* r = shaper.segmentRecord(i);
            // Each record's line is r[1] + 2 r[2] x, so r[2] is half the line's slope.
            return r[1] + 2.0 * r[2] * x;
        };
        EXPECT_EQ(shaper.segmentOf(-7.0), 0);
        EXPECT_EQ(shaper.segmentOf(7.0), last);
        // NaN maps to segment 0.
        EXPECT_EQ(shaper.segmentOf(std::numeric_limits<double>::quiet_NaN()), 0);
        // The antiderivative is anchored at 0 at input -1 on the first segment.
        EXPECT_NEAR(shaper.antiderivativeAt(0, -1.0), 0.0, 1e-15);
        for (double x = -1.5; x <= 1.5; x += 0.0137)
        {
            const int32_t i = shaper.segmentOf(x);
            EXPECT_NEAR(line(i, x), shaper.shape(x), 1e-12) << x;
            // F' = the line, by a central difference.
            const double h = 1e-6;
            // A central difference with h = 1e-6 checks that the antiderivative's slope is the
            // segment's line.
            EXPECT_NEAR((shaper.antiderivativeAt(i, x + h) - shaper.antiderivativeAt(i, x - h)) / (2.0 * h), line(i, x),
                        1e-7)
                << x;
        }
        for (int32_t i = 0; i < last; ++i)
        {
            const double boundary = inputOfEntry(i + 1, c.size);
            // At each boundary the two adjacent segments' antiderivatives and lines agree, so the
            // running integral has no step.
            EXPECT_NEAR(shaper.antiderivativeAt(i, boundary), shaper.antiderivativeAt(i + 1, boundary), 1e-14) << i;
            EXPECT_NEAR(line(i, boundary), line(i + 1, boundary), 1e-12) << i;
        }
    }
}
