// The layout and the stored characteristics of the compiled bank.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "resources/CabinetBank.h"

namespace {

constexpr int N = kCabinetTableLength;

// Strict > keeps the earliest index when two samples tie; the index is returned through `at` only
// if it is given.
double peakOf(const double* t, int* at = nullptr)
{
    int best = 0;
    for (int i = 1; i < N; ++i)
        if (std::fabs(t[i]) > std::fabs(t[best]))
            best = i;
    if (at)
        *at = best;
    return std::fabs(t[best]);
}

double sumOf(const double* t)
{
    double s = 0.0;
    for (int i = 0; i < N; ++i)
        s += t[i];
    return s;
}

// Number of samples up to and including the last non-zero one.
int usedLength(const double* t)
{
    // An all-zero table gives 0.
    int end = 0;
    for (int i = 0; i < N; ++i)
        if (t[i] != 0.0)
            end = i + 1;
    return end;
}

TEST(CabinetBank, TablesAreReadInPlaceAndOutOfRangeGivesTheZeroTable)
{
    const double* t0 = cabinetTable(0);
    // Table 0 starts on a 16-byte boundary, table t starts t * N doubles after it, and any index
    // outside the bank returns table 0, which must be all zeros.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(t0) % 16, 0u);
    for (int t : {1, 2, 21, 1172})
        EXPECT_EQ(cabinetTable(t), t0 + static_cast<long>(t) * N);
    for (int t : {-1, 1173, 100000})
        EXPECT_EQ(cabinetTable(t), t0);
    for (int i = 0; i < N; ++i)
        ASSERT_EQ(t0[i], 0.0) << "table 0 sample " << i;
}

TEST(CabinetBank, AllValuesFiniteAndNoTwoTablesEqual)
{
    std::vector<int> order;
    for (int t = 0; t < kCabinetTableCount; ++t)
    {
        const double* v = cabinetTable(t);
        for (int i = 0; i < N; ++i)
            ASSERT_TRUE(std::isfinite(v[i])) << "table " << t << " sample " << i;
        order.push_back(t);
    }
    // Sorting by raw bytes puts identical tables next to each other, so checking neighbours finds
    // every duplicate without comparing all pairs; memcmp also tells 0.0 from -0.0.
    auto less = [](int a, int b) { return std::memcmp(cabinetTable(a), cabinetTable(b), N * sizeof(double)) < 0; };
    std::sort(order.begin(), order.end(), less);
    for (size_t i = 1; i < order.size(); ++i)
        EXPECT_NE(std::memcmp(cabinetTable(order[i - 1]), cabinetTable(order[i]), N * sizeof(double)), 0)
            << "tables " << order[i - 1] << " and " << order[i] << " are equal";
}

struct ComponentLevel
{
    int table;
    double peak;
};

TEST(CabinetBank, ComposedComponentsAreShortWithTheStoredPeakLevels)
{
    // Lo components at -9 dB, Width at -33 dB, Hi at -20 or -15 dB.
    const ComponentLevel levels[] = {{1, 0.3548},   {3, 0.02239}, {5, 0.1},     {7, 0.3548},  {9, 0.02239},
                                     {11, 0.3548},  {13, 0.3548}, {15, 0.3548}, {17, 0.1778}, {19, 0.1}};
    for (const ComponentLevel& c : levels)
    {
        const double* lo = cabinetTable(c.table);
        const double* hi = cabinetTable(c.table + 1);
        EXPECT_NEAR(peakOf(lo), c.peak, 1e-9) << "table " << c.table;
        const int length = usedLength(lo);
        // The composed components use between 20 and 190 samples of the table.
        EXPECT_GE(length, 20) << "table " << c.table;
        EXPECT_LE(length, 190) << "table " << c.table;

        // The high-rate twin: same response at twice the rate, so about half
        // the amplitude, the peak near twice the index, about the same sum,
        // and it ends near twice the length.
        int atLo = 0, atHi = 0;
        peakOf(lo, &atLo);
        const double pHi = peakOf(hi, &atHi);
        EXPECT_NEAR(pHi / c.peak, 0.5, 0.1) << "table " << c.table + 1;
        EXPECT_LE(std::abs(atHi - 2 * atLo), 2) << "tables " << c.table << "/" << c.table + 1;
        // The allowed sum difference grows with the sum: for a sum of 2.256 it is 0.03 + 0.045,
        // about 0.075.
        EXPECT_NEAR(sumOf(hi), sumOf(lo), 0.03 + 0.02 * std::fabs(sumOf(lo))) << "tables " << c.table << "/" << c.table + 1;
        EXPECT_LE(usedLength(hi), 2 * length) << "table " << c.table + 1;
        // The twin must end at most 2 samples short of twice the low-rate length.
        EXPECT_GE(usedLength(hi), 2 * length - 2) << "table " << c.table + 1;
    }
}

TEST(CabinetBank, ComposedComponentsMeetTheStoredSumsAndPeakPositions)
{
    EXPECT_NEAR(sumOf(cabinetTable(1)), 2.256, 5e-4);
    EXPECT_NEAR(sumOf(cabinetTable(2)), 2.232, 5e-4);
    // Pairs of table and expected peak index: the high-rate tables 4 and 8 peak at about twice the
    // index of tables 3 and 7.
    const int expectedPeaks[][2] = {{3, 18}, {4, 37}, {7, 64}, {8, 129}};
    for (const auto& e : expectedPeaks)
    {
        int at = -1;
        peakOf(cabinetTable(e[0]), &at);
        EXPECT_EQ(at, e[1]) << "table " << e[0];
    }
}

TEST(CabinetBank, RecordedResponsesHaveTheStoredLevelsAndPositions)
{
    std::vector<int> positions;
    // Each of the 576 recordings has a low-rate table and a high-rate one.
    for (int k = 0; k < 576; ++k)
    {
        const double* lo = cabinetTable(recordedCabinetTable(k, false));
        const double* hi = cabinetTable(recordedCabinetTable(k, true));
        int atLo = 0, atHi = 0;
        const double pLo = peakOf(lo, &atLo);
        const double pHi = peakOf(hi, &atHi);
        EXPECT_GE(pLo, 0.268) << "pair " << k;
        EXPECT_LE(pLo, 0.292) << "pair " << k;
        EXPECT_GE(pHi, 0.011) << "pair " << k;
        EXPECT_LE(pHi, 0.129) << "pair " << k;
        EXPECT_GE(atLo, 3) << "pair " << k;
        EXPECT_LE(atLo, 686) << "pair " << k;
        EXPECT_LE(std::abs(atHi - 2 * atLo), 2) << "pair " << k << ": the same response at twice the rate";
        // Every low-rate sample is non-zero, so each recording fills its whole table.
        for (int i = 0; i < N; ++i)
            ASSERT_NE(lo[i], 0.0) << "pair " << k << " leaves sample " << i << " unused";
        positions.push_back(atLo);
    }
    std::sort(positions.begin(), positions.end());
    // With 576 sorted positions, elements 287 and 288 are the middle two, so their mean is the
    // median peak position, which must be 12.5 samples.
    EXPECT_DOUBLE_EQ(0.5 * (positions[287] + positions[288]), 12.5);
}

} // namespace
