/*
 * Compares a bank's recorded tables with reference band levels and prints the result.
 * measureRealism first labels each pair index with its cabinet and microphone. It then turns every
 * table into a band curve on up to four threads. From those curves it derives the overall and
 * per-group mean curves, each curve's distances and the in-range shares. printRealism and the plot
 * read only the resulting RealismFigures, and spreadOf and printSpread share one pair order so
 * that printed names line up with their distances.
 */
#include "Realism.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>

#include "resources/CabinetBank.h"

namespace irbank {

namespace {

// Samples per table handed to bandLevels; main uses the same length to step from one table to the
// next.
constexpr int kLength = kCabinetTableLength;

// One cabinet's or microphone's line in the report.
struct GroupFigures
{
    double median, p90, meanCurveDistance;
};

// Keeps only the toRealMean entries whose pair belongs to `group` according to `of` (cabinetOf or
// microphoneOf, both indexed by pair like toRealMean), so each group's median and p90 use its own
// pairs only; the group's mean curve arrives already computed.
GroupFigures groupFigures(const RealismFigures& f, const ReferenceBands& reference, const std::vector<int>& of,
                          int group, const BandCurve& groupMean)
{
    std::vector<double> d;
    for (size_t k = 0; k < f.toRealMean.size(); ++k)
        if (of[k] == group)
            d.push_back(f.toRealMean[k]);
    return {quantile(d, 0.5), quantile(d, 0.9), bandDistance(groupMean, reference.mean)};
}

// Walks a<b in the same order spreadOf fills s.pairs, so index i always matches the two names
// printed; with count 4 that is six lines, (0,1) through (2,3).
void printSpread(const char* what, const char* const* names, const BandCurve* means, int count)
{
    const Spread s = spreadOf(means, count);
    std::printf("\nSpread between %s (RMS dB, 80 Hz-8 kHz, between their mean curves):\n", what);
    size_t i = 0;
    for (int a = 0; a < count; ++a)
        for (int b = a + 1; b < count; ++b)
            std::printf("  %-9s %-9s %5.2f\n", names[a], names[b], s.pairs[i++]);
    std::printf("  minimum %.2f, mean %.2f\n", s.min, s.mean);
}

} // namespace

RealismFigures measureRealism(const std::function<const double*(int)>& table, const ReferenceBands& reference)
{
    RealismFigures f;
    f.curves.resize(kRealismPairs);
    f.cabinetOf.resize(kRealismPairs);
    f.microphoneOf.resize(kRealismPairs);
    for (int s = 0; s < kCabinetSessions; ++s)
        for (int c = 0; c < kCabinetCabinets; ++c)
            for (int p = 0; p < kCabinetPositions; ++p)
                for (int d = 0; d < kCabinetDistances; ++d)
                    for (int e = 0; e < kCabinetEnvironments; ++e)
                        for (int m = 0; m < kCabinetMicrophones; ++m)
                        {
                            // Curves and labels are indexed by this pair number, so the labels are
                            // right only if each of the kRealismPairs slots is reached by exactly
                            // one combination of the loops.
                            const size_t k = static_cast<size_t>(recordedCabinetPair(s, c, p, d, e, m));
                            f.cabinetOf[k] = c;
                            f.microphoneOf[k] = m;
                        }

    // One transform per table, shared among a few workers.
    const unsigned workers = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    // Table pointers are fetched here on the calling thread, so the `table` callback is never
    // invoked from the workers.
    std::vector<const double*> tables(kRealismPairs);
    for (int k = 0; k < kRealismPairs; ++k)
        tables[static_cast<size_t>(k)] = table(recordedCabinetTable(k, false));
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w)
        threads.emplace_back([&, w] {
            // Worker w takes pairs w, w+workers, w+2·workers and so on; with three workers, worker
            // 1 does 1, 4, 7. Every slot of the pre-sized f.curves is therefore written by exactly
            // one thread and no lock is needed.
            for (size_t k = w; k < kRealismPairs; k += workers)
                f.curves[k] = bandLevels(tables[k], kLength);
        });
    // Every curve must be in place before the means below read them.
    for (std::thread& t : threads)
        t.join();

    // Mean over all pairs; the two loops below repeat it over each cabinet's and each microphone's
    // members.
    f.mean = meanCurve(f.curves);
    for (int g = 0; g < kRealismCabinets; ++g)
    {
        std::vector<BandCurve> members;
        for (size_t k = 0; k < f.curves.size(); ++k)
            if (f.cabinetOf[k] == g)
                members.push_back(f.curves[k]);
        f.cabinetMean[static_cast<size_t>(g)] = meanCurve(members);
    }
    for (int g = 0; g < kRealismMicrophones; ++g)
    {
        std::vector<BandCurve> members;
        for (size_t k = 0; k < f.curves.size(); ++k)
            if (f.microphoneOf[k] == g)
                members.push_back(f.curves[k]);
        f.microphoneMean[static_cast<size_t>(g)] = meanCurve(members);
    }

    // inside counts every band value within the reference range, both ends included; inRange[b]
    // counts the same per band before it becomes a share.
    size_t inside = 0;
    for (const BandCurve& c : f.curves)
    {
        f.toRealMean.push_back(bandDistance(c, reference.mean));
        f.toBankMean.push_back(bandDistance(c, f.mean));
        for (size_t b = 0; b < kBandCount; ++b)
            if (c[b] >= reference.lowest[b] && c[b] <= reference.highest[b])
            {
                f.inRange[b] += 1.0;
                ++inside;
            }
    }
    // Counts become shares of the curves: 288 of 576 curves inside band b gives 0.5.
    for (double& share : f.inRange)
        share /= static_cast<double>(f.curves.size());
    // The same share taken over all curves times all bands at once.
    f.inRangeAll = static_cast<double>(inside) / static_cast<double>(f.curves.size() * kBandCount);
    return f;
}

// One distance for each unordered pair a<b; fewer than two curves leaves pairs empty and min and
// mean at 0.
Spread spreadOf(const BandCurve* curves, int count)
{
    Spread s;
    for (int a = 0; a < count; ++a)
        for (int b = a + 1; b < count; ++b)
            s.pairs.push_back(bandDistance(curves[a], curves[b]));
    if (s.pairs.empty())
        return s;
    s.min = *std::min_element(s.pairs.begin(), s.pairs.end());
    for (double d : s.pairs)
        s.mean += d;
    s.mean /= static_cast<double>(s.pairs.size());
    return s;
}

// Prints the band table, the D figures for all pairs, then per cabinet and per microphone, the
// spread between group means, and finally every mean curve as a row of band values.
void printRealism(const RealismFigures& f, const ReferenceBands& reference)
{
    std::printf("Third-octave band levels of the %zu low-rate recorded tables\n"
                "(dB, each curve normalized to a 0 dB mean over 200 Hz-4 kHz; real = reference responses)\n\n",
                f.curves.size());
    std::printf("   band Hz   bank   real   diff     real lowest..highest   tables inside\n");
    for (size_t b = 0; b < kBandCount; ++b)
        std::printf("  %7.0f  %6.1f %6.1f %6.1f     %6.1f .. %6.1f         %5.1f%%\n", kBandNominalHz[b], f.mean[b],
                    reference.mean[b], f.mean[b] - reference.mean[b], reference.lowest[b], reference.highest[b],
                    100.0 * f.inRange[b]);
    std::printf("\nBand values within the real lowest..highest range: %.1f%% (all %zu x %d)\n", 100.0 * f.inRangeAll,
                f.curves.size(), kBandCount);
    std::printf("Bank mean curve against the real mean: D = %.2f dB\n", bandDistance(f.mean, reference.mean));

    std::printf("\nD of each table against the real mean (RMS dB, 80 Hz-8 kHz):\n");
    std::printf("  %-10s %7s %7s   %s\n", "", "median", "p90", "D of the group's mean curve");
    std::printf("  %-10s %7.2f %7.2f   %.2f\n", "all", quantile(f.toRealMean, 0.5), quantile(f.toRealMean, 0.9),
                bandDistance(f.mean, reference.mean));
    for (int c = 0; c < kRealismCabinets; ++c)
    {
        const GroupFigures g = groupFigures(f, reference, f.cabinetOf, c, f.cabinetMean[static_cast<size_t>(c)]);
        std::printf("  %-10s %7.2f %7.2f   %.2f\n", kCabinetCabinetNames[c], g.median, g.p90, g.meanCurveDistance);
    }
    for (int m = 0; m < kRealismMicrophones; ++m)
    {
        const GroupFigures g = groupFigures(f, reference, f.microphoneOf, m, f.microphoneMean[static_cast<size_t>(m)]);
        std::printf("  %-10s %7.2f %7.2f   %.2f\n", kCabinetMicrophoneNames[m], g.median, g.p90, g.meanCurveDistance);
    }
    // The 0.0 quantile is the value printed as the minimum.
    std::printf("\nD of each table against the bank's own mean: median %.2f, p10 %.2f, min %.2f\n",
                quantile(f.toBankMean, 0.5), quantile(f.toBankMean, 0.1), quantile(f.toBankMean, 0.0));

    printSpread("cabinets", kCabinetCabinetNames, f.cabinetMean.data(), kRealismCabinets);
    printSpread("microphones", kCabinetMicrophoneNames, f.microphoneMean.data(), kRealismMicrophones);

    std::printf("\nMean curves (dB, bands 63 Hz .. 12.5 kHz):\n");
    // One line per curve: the name, then every band value at one decimal.
    auto row = [](const char* name, const BandCurve& c) {
        std::printf("  %-9s", name);
        for (double v : c)
            std::printf(" %5.1f", v);
        std::printf("\n");
    };
    row("real", reference.mean);
    row("bank", f.mean);
    for (int c = 0; c < kRealismCabinets; ++c)
        row(kCabinetCabinetNames[c], f.cabinetMean[static_cast<size_t>(c)]);
    for (int m = 0; m < kRealismMicrophones; ++m)
        row(kCabinetMicrophoneNames[m], f.microphoneMean[static_cast<size_t>(m)]);
}

} // namespace irbank
