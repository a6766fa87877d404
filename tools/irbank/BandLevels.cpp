/*
 * Turns a block of samples into 24 third-octave band levels and compares such curves. The samples
 * are zero-padded into a 32768-point transform. Each band's level is the mean bin power over a bin
 * range that is computed once and cached, converted to dB. normalizeCurve then shifts the curve so
 * the mid bands average 0 dB. bandDistance, meanCurve and quantile compare and summarize these
 * curves, and readReferenceBands loads the per-band mean, lowest and highest values they are set
 * against.
 */
#include "BandLevels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "Fft.h"

namespace irbank {

const std::array<double, kBandCount> kBandNominalHz = {63,   80,   100,  125,  160,  200,  250,  315,
                                                       400,  500,  630,  800,  1000, 1250, 1600, 2000,
                                                       2500, 3150, 4000, 5000, 6300, 8000, 10000, 12500};

// Band 13 is exactly 1000 Hz; band 0 gives 1000 * 2^(-13/3), about 49.6 Hz, a third-octave below
// its 63 Hz label.
double bandCentreHz(int band) { return 1000.0 * std::pow(2.0, (band - 13) / 3.0); }

// Shifted up one band: bandReadHz(0) = 1000 * 2^(-4) = 62.5 Hz and bandReadHz(12) = 1000 Hz,
// matching the nominal labels at those indices.
double bandReadHz(int band) { return bandCentreHz(band + 1); }

namespace {

constexpr double kRate = 44100.0;
// 1024 samples zero-padded to 32768 points: 1.35 Hz apart, so even the
// 63 Hz band (14.6 Hz wide) averages over ten bins.
constexpr size_t kPoints = 32768;

struct BinRange
{
    size_t first, end;
};

const std::array<BinRange, kBandCount>& bandBins()
{
    // Built on the first call and reused by every later bandLevels call.
    static const std::array<BinRange, kBandCount> bins = [] {
        std::array<BinRange, kBandCount> b{};
        const double spacing = kRate / static_cast<double>(kPoints);
        for (int i = 0; i < kBandCount; ++i)
        {
            // Edges a sixth of an octave either side of the read centre, both rounded up to bins
            // to form a half-open range. Band 0: 62.5 Hz gives 55.7..70.2 Hz, which is bins
            // 41.4..52.1 at 1.346 Hz spacing, so [42, 53), eleven bins.
            const double lo = bandReadHz(i) * std::pow(2.0, -1.0 / 6.0);
            const double hi = bandReadHz(i) * std::pow(2.0, 1.0 / 6.0);
            b[static_cast<size_t>(i)] = {static_cast<size_t>(std::ceil(lo / spacing)),
                                         static_cast<size_t>(std::ceil(hi / spacing))};
        }
        return b;
    }();
    return bins;
}

} // namespace

void normalizeCurve(BandCurve& curve)
{
    double sum = 0.0;
    for (int b = kNormFirstBand; b <= kNormLastBand; ++b)
        sum += curve[static_cast<size_t>(b)];
    // Averages the fourteen bands 5..18, but the same shift is applied to all 24, so only
    // differences between bands survive.
    const double mean = sum / (kNormLastBand - kNormFirstBand + 1);
    for (double& v : curve)
        v -= mean;
}

BandCurve bandLevels(const double* samples, int length)
{
    std::vector<Complex> x(kPoints);
    // Samples beyond 32768 are dropped, and a shorter input is zero-padded.
    for (size_t i = 0; i < kPoints && i < static_cast<size_t>(length); ++i)
        x[i] = samples[i];
    fft(x);
    BandCurve curve{};
    const std::array<BinRange, kBandCount>& bins = bandBins();
    for (size_t b = 0; b < kBandCount; ++b)
    {
        double power = 0.0;
        for (size_t k = bins[b].first; k < bins[b].end; ++k)
            power += std::norm(x[k]);
        // Mean rather than summed power, so a band's level does not grow with the number of bins
        // it spans.
        power /= static_cast<double>(bins[b].end - bins[b].first);
        // The 1e-30 floor keeps log10 finite. An all-zero input gives -300 dB in every band, which
        // normalization turns into a flat 0 dB curve.
        curve[b] = 10.0 * std::log10(power + 1e-30);
    }
    normalizeCurve(curve);
    return curve;
}

double bandDistance(const BandCurve& a, const BandCurve& b)
{
    double sum = 0.0;
    for (int i = kDistanceFirstBand; i <= kDistanceLastBand; ++i)
    {
        const double d = a[static_cast<size_t>(i)] - b[static_cast<size_t>(i)];
        sum += d * d;
    }
    // RMS over the 21 bands 1..21. Two curves 2 dB apart in every band give exactly 2.
    return std::sqrt(sum / (kDistanceLastBand - kDistanceFirstBand + 1));
}

BandCurve meanCurve(const std::vector<BandCurve>& curves)
{
    BandCurve mean{};
    for (const BandCurve& c : curves)
        for (size_t b = 0; b < kBandCount; ++b)
            mean[b] += c[b];
    // An empty list leaves every band at 0 instead of dividing by zero.
    if (!curves.empty())
        for (double& v : mean)
            v /= static_cast<double>(curves.size());
    return mean;
}

double quantile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    // Linear interpolation between neighbours. For {1, 2, 4, 8} and q = 0.5, at = 1.5 and i = 1,
    // giving 2 + 0.5 * (4 - 2) = 3.
    const double at = q * static_cast<double>(values.size() - 1);
    const size_t i = static_cast<size_t>(at);
    // At q = 1 the index reaches the last element and the back value is returned. A single value
    // is returned for any q in 0..1.
    if (i + 1 >= values.size())
        return values.back();
    return values[i] + (at - static_cast<double>(i)) * (values[i + 1] - values[i]);
}

bool readReferenceBands(const std::string& path, ReferenceBands& reference, std::string& error)
{
    std::ifstream in(path);
    if (!in)
    {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    int lineNumber = 0;
    // The first line that is neither empty nor a '#' comment is taken as the header and skipped
    // unread.
    bool header = true;
    int band = 0;
    while (std::getline(in, line))
    {
        ++lineNumber;
        if (line.empty() || line[0] == '#')
            continue;
        if (header)
        {
            header = false;
            continue;
        }
        const std::string where = path + ":" + std::to_string(lineNumber) + ": ";
        if (band >= kBandCount)
        {
            error = where + "more than " + std::to_string(kBandCount) + " bands";
            return false;
        }
        // Commas become spaces so the stream reads the four numbers with either separator; a fifth
        // field is rejected.
        std::replace(line.begin(), line.end(), ',', ' ');
        std::istringstream fields(line);
        double hz = 0.0, mean = 0.0, lowest = 0.0, highest = 0.0;
        std::string rest;
        if (!(fields >> hz >> mean >> lowest >> highest) || (fields >> rest))
        {
            error = where + "expected centre_hz,mean_db,lowest_db,highest_db";
            return false;
        }
        // Compared exactly against the nominal label, so the first band must read 63, not 62.5.
        if (hz != kBandNominalHz[static_cast<size_t>(band)])
        {
            error = where + "band " + std::to_string(band) + " should be centred at " +
                    std::to_string(static_cast<int>(kBandNominalHz[static_cast<size_t>(band)])) + " Hz";
            return false;
        }
        // Written so that a NaN in any of the three values also fails.
        if (!(lowest <= mean && mean <= highest))
        {
            error = where + "the mean lies outside lowest..highest";
            return false;
        }
        // Bands are stored as they pass, so after a later failure reference still holds the bands
        // read so far.
        reference.mean[static_cast<size_t>(band)] = mean;
        reference.lowest[static_cast<size_t>(band)] = lowest;
        reference.highest[static_cast<size_t>(band)] = highest;
        ++band;
    }
    // Fewer than 24 data lines is an error here; more was already caught inside the loop.
    if (band != kBandCount)
    {
        error = path + ": " + std::to_string(band) + " bands, expected " + std::to_string(kBandCount);
        return false;
    }
    return true;
}

} // namespace irbank
