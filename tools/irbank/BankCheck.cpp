/*
 * Validates a whole bank and prints its characteristics. The size must match kTableCount tables of
 * kTableLength samples. Then the values are checked for being finite, table 0 for silence, and
 * tables 1..20 in low/high pairs for length. The recorded tables are checked for peak levels and
 * low-rate peak positions, the low-rate ones also for having no zero sample, and every table for
 * distinctness. Each failure is printed and clears the result, but checking continues so one run
 * reports every problem; only a wrong size stops it, since all later indexing depends on it.
 */
#include "BankCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "CabinetModel.h"
#include "resources/CabinetBank.h"

namespace irbank {

namespace {

const double* table(const std::vector<double>& bank, int t)
{
    // Table t starts t * kTableLength doubles into the flat bank.
    return bank.data() + static_cast<size_t>(t) * kTableLength;
}

double peakOf(const double* v, int* at = nullptr)
{
    int best = 0;
    // The strict comparison keeps the earliest index among equal magnitudes, so an all-zero table
    // reports peak 0 at position 0.
    for (int i = 1; i < kTableLength; ++i)
        if (std::fabs(v[i]) > std::fabs(v[best]))
            best = i;
    if (at)
        *at = best;
    return std::fabs(v[best]);
}

} // namespace

bool checkBank(const std::vector<double>& bank, bool verbose)
{
    bool ok = true;
    auto fail = [&ok](const std::string& what) {
        std::printf("  OUT OF RANGE: %s\n", what.c_str());
        ok = false;
    };
    if (bank.size() != static_cast<size_t>(kTableCount) * kTableLength)
    {
        fail("size");
        return false;
    }

    for (size_t i = 0; i < bank.size(); ++i)
        if (!std::isfinite(bank[i]))
        {
            // Reports only the first non-finite value; i / kTableLength is the table it lies in.
            fail("non-finite value in table " + std::to_string(i / kTableLength));
            break;
        }
    for (int i = 0; i < kTableLength; ++i)
        if (table(bank, 0)[i] != 0.0)
        {
            fail("table 0 is not all zeros");
            break;
        }

    std::printf("composed components (low / high):\n");
    // Ten components, each an odd table followed by the next even one: 1/2, 3/4, ..., 19/20.
    for (int t = 1; t <= 19; t += 2)
    {
        int atLo = 0, atHi = 0;
        const double pLo = peakOf(table(bank, t), &atLo);
        const double pHi = peakOf(table(bank, t + 1), &atHi);
        int end = 0;
        // end is one past the last non-zero sample of the odd table and must fall in 20..190.
        for (int i = 0; i < kTableLength; ++i)
            if (table(bank, t)[i] != 0.0)
                end = i + 1;
        double sLo = 0.0, sHi = 0.0;
        for (int i = 0; i < kTableLength; ++i)
        {
            sLo += table(bank, t)[i];
            sHi += table(bank, t + 1)[i];
        }
        std::printf("  %2d/%2d  peak %.5f@%d / %.5f@%d  sum %.4f / %.4f  ends after %d\n", t, t + 1, pLo, atLo, pHi, atHi,
                    sLo, sHi, end);
        if (end < 20 || end > 190)
            fail("component " + std::to_string(t) + " length");
    }

    std::vector<int> peaksAt;
    double loMin = 1e9, loMax = 0, hiMin = 1e9, hiMax = 0;
    int allUsed = 0;
    for (int k = 0; k < kRecordedPairs; ++k)
    {
        int at = 0;
        const double* lo = table(bank, recordedCabinetTable(k, false));
        const double pLo = peakOf(lo, &at);
        const double pHi = peakOf(table(bank, recordedCabinetTable(k, true)));
        peaksAt.push_back(at);
        loMin = std::min(loMin, pLo);
        loMax = std::max(loMax, pLo);
        hiMin = std::min(hiMin, pHi);
        hiMax = std::max(hiMax, pHi);
        // Counts low-rate recorded tables with no zero sample anywhere; every one must qualify.
        if (std::all_of(lo, lo + kTableLength, [](double x) { return x != 0.0; }))
            ++allUsed;
    }
    std::vector<int> sorted = peaksAt;
    std::sort(sorted.begin(), sorted.end());
    // Median of an even count: the mean of the two middle positions.
    const double median = 0.5 * (sorted[kRecordedPairs / 2 - 1] + sorted[kRecordedPairs / 2]);
    std::printf("recorded: low peaks %.4f .. %.4f, high peaks %.4f .. %.4f\n", loMin, loMax, hiMin, hiMax);
    std::printf("recorded: low peak positions %d .. %d, median %.1f; %d of %d use all samples\n", sorted.front(),
                sorted.back(), median, allUsed, kRecordedPairs);
    if (loMin < kLowPeakMin || loMax > kLowPeakMax)
        fail("low-rate recorded peak levels");
    if (hiMin < kHighPeakMin || hiMax > kHighPeakMax)
        fail("high-rate recorded peak levels");
    if (sorted.front() < 3 || sorted.back() > 686)
        fail("low-rate recorded peak positions");
    if (allUsed != kRecordedPairs)
        fail("recorded responses with unused samples");
    if (verbose)
    {
        std::map<int, int> histogram;
        for (int p : peaksAt)
            ++histogram[p];
        std::printf("peak position histogram:");
        for (const auto& [p, n] : histogram)
            std::printf(" %d:%d", p, n);
        std::printf("\n");
    }

    // No two tables equal (hash first, compare on collision).
    std::map<std::string, int> seen;
    for (int t = 0; t < kTableCount; ++t)
    {
        // The key is the table's raw bytes, so tables match only when bit-identical; 0.0 and -0.0
        // count as different.
        std::string key(reinterpret_cast<const char*>(table(bank, t)), sizeof(double) * kTableLength);
        auto [it, inserted] = seen.emplace(std::move(key), t);
        if (!inserted)
            fail("tables " + std::to_string(it->second) + " and " + std::to_string(t) + " are equal");
    }
    return ok;
}

} // namespace irbank
