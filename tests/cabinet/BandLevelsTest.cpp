// The third-octave measure that the bank is compared with real cabinets by:
// band levels against closed-form band powers, the distance, and the
// reference data reader.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "BandLevels.h"

namespace {

using irbank::BandCurve;
using irbank::kBandCount;

// Sample rate the closed form assumes; the comb spacings named below follow from it: 44100 / 300 =
// 147 Hz and 44100 / 20 = 2205 Hz.
constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = 44100.0;

// h[0] = a, h[delay] = b: |H(f)|^2 = a^2 + b^2 + 2ab cos(2 pi f delay / fs),
// whose mean over a band has a closed form.
struct TwoTap
{
    const char* name;
    double a, b;
    int delay;
};

BandCurve exactLevels(const TwoTap& t)
{
    BandCurve c{};
    for (int i = 0; i < kBandCount; ++i)
    {
        // Band edges sit a sixth of an octave either side of the centre, so hi / lo = 2^(1/3); a
        // 1000 Hz centre gives about 891 to 1122 Hz.
        const double lo = irbank::bandReadHz(i) * std::pow(2.0, -1.0 / 6.0);
        const double hi = irbank::bandReadHz(i) * std::pow(2.0, 1.0 / 6.0);
        const double w = 2.0 * kPi * t.delay / kRate;
        // The mean of cos(w f) over [lo, hi] is its integral divided by the width, (sin(w hi) -
        // sin(w lo)) / (w (hi - lo)); for the impulse case b = 0, so the mean power is 1 and every
        // band is 0 dB before normalizing.
        const double cosMean = (std::sin(w * hi) - std::sin(w * lo)) / (w * (hi - lo));
        const double mean = t.a * t.a + t.b * t.b + 2.0 * t.a * t.b * cosMean;
        c[static_cast<size_t>(i)] = 10.0 * std::log10(mean);
    }
    // The exact curve gets the same normalization step before the band-by-band comparison.
    irbank::normalizeCurve(c);
    return c;
}

TEST(BandLevels, MatchBandPowersOfKnownResponses)
{
    // A difference and a sum tilt the whole range; the combs put dips at
    // known frequencies (every 147 Hz, every 2205 Hz), so a band placed a
    // fraction of a third off or a wrong rate shows as dBs of error.
    const TwoTap cases[] = {
        {"impulse", 1.0, 0.0, 1},
        {"difference", 1.0, -1.0, 1},
        {"sum", 1.0, 1.0, 1},
        {"comb 20", 1.0, 0.8, 20},
        {"comb 300", 1.0, -0.6, 300},
    };
    for (const TwoTap& t : cases)
    {
        // 1024 samples leave room for the longest delay, 300; `+=` keeps a if a delay were 0.
        std::vector<double> h(1024, 0.0);
        h[0] = t.a;
        h[static_cast<size_t>(t.delay)] += t.b;
        const BandCurve measured = irbank::bandLevels(h.data(), static_cast<int>(h.size()));
        const BandCurve exact = exactLevels(t);
        // Each band must agree within 0.15 dB; the message names the case and the band.
        for (int i = 0; i < kBandCount; ++i)
            EXPECT_NEAR(measured[static_cast<size_t>(i)], exact[static_cast<size_t>(i)], 0.15)
                << t.name << ", band " << irbank::kBandNominalHz[static_cast<size_t>(i)] << " Hz";
    }
}

TEST(BandLevels, DistanceIsRmsOver80HzTo8kHz)
{
    BandCurve a{}, b{};
    for (int i = 0; i < kBandCount; ++i)
    {
        const bool counted = i >= irbank::kDistanceFirstBand && i <= irbank::kDistanceLastBand;
        // Counted bands alternate +3 and -3 dB against an all-zero curve, so every squared
        // difference is 9 and the RMS is exactly 3; the 40 dB outside the range would spoil that
        // if it were counted.
        b[static_cast<size_t>(i)] = counted ? (i % 2 ? 3.0 : -3.0) : 40.0;
    }
    EXPECT_NEAR(irbank::bandDistance(a, b), 3.0, 1e-12);
    // Swapping the arguments must give the same distance.
    EXPECT_NEAR(irbank::bandDistance(b, a), 3.0, 1e-12);
    EXPECT_EQ(irbank::kBandNominalHz[irbank::kDistanceFirstBand], 80.0);
    EXPECT_EQ(irbank::kBandNominalHz[irbank::kDistanceLastBand], 8000.0);
}

std::string validReference()
{
    // One comment line and a header, then one row per nominal centre with the mean 0.5 inside
    // lowest -1 and highest 2.
    std::string s = "# comment\ncentre_hz,mean_db,lowest_db,highest_db\n";
    for (double hz : irbank::kBandNominalHz)
        s += std::to_string(static_cast<int>(hz)) + ",0.5,-1,2\n";
    return s;
}

bool readText(const std::string& text, irbank::ReferenceBands& r, std::string& error)
{
    const std::string path = ::testing::TempDir() + "zelvar-reference-bands.csv";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is read; every call overwrites the same file.
    std::ofstream(path) << text;
    return irbank::readReferenceBands(path, r, error);
}

TEST(BandLevels, ReferenceReaderTakesWellFormedDataOnly)
{
    irbank::ReferenceBands r;
    std::string error;
    ASSERT_TRUE(readText(validReference(), r, error)) << error;
    EXPECT_EQ(r.mean[23], 0.5);
    EXPECT_EQ(r.lowest[0], -1.0);
    EXPECT_EQ(r.highest[12], 2.0);

    const std::string valid = validReference();
    // The last row of the valid text; cutting its length drops that band, and each bad case then
    // appends a faulty row in its place, such as a mean of 3 above the highest of 2.
    const std::string lastLine = "12500,0.5,-1,2\n";
    const struct
    {
        const char* what;
        std::string text;
    } bad[] = {
        {"a band missing", valid.substr(0, valid.size() - lastLine.size())},
        {"a band too many", valid + lastLine},
        {"wrong centre", valid.substr(0, valid.size() - lastLine.size()) + "16000,0.5,-1,2\n"},
        {"mean outside the range", valid.substr(0, valid.size() - lastLine.size()) + "12500,3,-1,2\n"},
        {"extra column", valid.substr(0, valid.size() - lastLine.size()) + "12500,0.5,-1,2,7\n"},
        {"missing column", valid.substr(0, valid.size() - lastLine.size()) + "12500,0.5,-1\n"},
    };
    for (const auto& b : bad)
    {
        // Cleared so a reader that fails without a message is caught.
        error.clear();
        EXPECT_FALSE(readText(b.text, r, error)) << b.what;
        EXPECT_FALSE(error.empty()) << b.what;
    }
    // A missing file must also be refused.
    EXPECT_FALSE(irbank::readReferenceBands(::testing::TempDir() + "no-such-file.csv", r, error));
}

TEST(BandLevels, ShippedReferenceIsNormalizedLikeTheMeasure)
{
    irbank::ReferenceBands r;
    std::string error;
    ASSERT_TRUE(irbank::readReferenceBands(ZELVAR_REAL_CABINET_BANDS, r, error)) << error;
    BandCurve renormalized = r.mean;
    // Normalizing the shipped mean again must move no band by more than 0.05 dB.
    irbank::normalizeCurve(renormalized);
    for (int i = 0; i < kBandCount; ++i)
        EXPECT_NEAR(renormalized[static_cast<size_t>(i)], r.mean[static_cast<size_t>(i)], 0.05) << "band " << i;
}

} // namespace
