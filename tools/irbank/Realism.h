// How the recorded tables of a bank compare with real guitar-cabinet
// responses, in third-octave band levels (BandLevels.h): the mean curve,
// distances to the real mean, the share of band values inside the real
// range, and how far apart the cabinets' and microphones' mean curves lie.
// Works on the low-rate (44.1 kHz) table of every recorded pair; the pair
// layout comes from resources/CabinetBank.h, not from the synthesis.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "BandLevels.h"

namespace irbank {

constexpr int kRealismPairs = 576;
constexpr int kRealismCabinets = 4;
constexpr int kRealismMicrophones = 4;

struct RealismFigures
{
    std::vector<BandCurve> curves;   // per recorded pair k
    std::vector<int> cabinetOf;      // per pair
    std::vector<int> microphoneOf;   // per pair
    BandCurve mean{};                // of all pairs
    std::array<BandCurve, kRealismCabinets> cabinetMean{};
    std::array<BandCurve, kRealismMicrophones> microphoneMean{};
    std::vector<double> toRealMean;  // D of each pair against the real mean
    std::vector<double> toBankMean;  // D of each pair against `mean`
    BandCurve inRange{};             // per band, share of pairs within lowest..highest
    double inRangeAll = 0.0;         // the same over every band value
};

// Pairwise distances between curves, their minimum and mean.
struct Spread
{
    std::vector<double> pairs; // (0,1), (0,2), ..., (n-2,n-1)
    double min = 0.0, mean = 0.0;
};

// `table(t)` gives the 1024 samples of bank table t.
RealismFigures measureRealism(const std::function<const double*(int)>& table, const ReferenceBands& reference);

Spread spreadOf(const BandCurve* curves, int count);

// The report of `zelvar-irbank measure`.
void printRealism(const RealismFigures& figures, const ReferenceBands& reference);

} // namespace irbank
