// What the recorded responses must sound like, measured on the magnitude
// (plain DFT) of the low-rate tables and compared between recordings that
// differ in one setting only, over every combination of the others.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "SpectrumMeasures.h"
#include "resources/CabinetBank.h"

namespace {

using cabtest::PowerSpectrum;

enum Setting
{
    kSession,
    kCabinet,
    kPosition,
    kDistance,
    kEnvironment,
    kMicrophone,
    kSettings
};
constexpr std::array<int, kSettings> kSizes = {2, 4, 3, 3, 2, 4};

int pairOf(const std::array<int, kSettings>& s)
{
    return recordedCabinetPair(s[kSession], s[kCabinet], s[kPosition], s[kDistance], s[kEnvironment], s[kMicrophone]);
}

const double* lowTable(int pair) { return cabinetTable(recordedCabinetTable(pair, false)); }

// Spectra of all 576 low-rate recordings, computed once.
const PowerSpectrum& spectrum(int pair)
{
    static const std::vector<PowerSpectrum> all = [] {
        std::vector<PowerSpectrum> v;
        for (int k = 0; k < 576; ++k)
            v.emplace_back(lowTable(k), kCabinetTableLength);
        return v;
    }();
    return all[static_cast<size_t>(pair)];
}

// Calls check(pairA, pairB) for every combination of the other settings,
// with `varied` set to a in pairA and to b in pairB.
template <typename Check>
void forEachMatching(Setting varied, int a, int b, Check check)
{
    std::array<int, kSettings> s{};
    int combinations = 1;
    for (int i = 0; i < kSettings; ++i)
        if (i != varied)
            combinations *= kSizes[static_cast<size_t>(i)];
    for (int c = 0; c < combinations; ++c)
    {
        int rest = c;
        for (int i = 0; i < kSettings; ++i)
        {
            if (i == varied)
                continue;
            s[static_cast<size_t>(i)] = rest % kSizes[static_cast<size_t>(i)];
            rest /= kSizes[static_cast<size_t>(i)];
        }
        std::array<int, kSettings> sa = s, sb = s;
        sa[static_cast<size_t>(varied)] = a;
        sb[static_cast<size_t>(varied)] = b;
        check(pairOf(sa), pairOf(sb));
    }
}

TEST(CabinetModelIntent, LittleEnergyAbove10kHz)
{
    // A guitar speaker stops radiating well below 10 kHz; even an extended
    // condenser close on the cone keeps that band far below 1-4 kHz.
    for (int k = 0; k < 576; ++k)
        EXPECT_LT(spectrum(k).ratioDb(10000.0, 22051.0, 1000.0, 4000.0), -15.0) << "pair " << k;
}

TEST(CabinetModelIntent, SmallOpenBackOneByEightHasLessDeepBassThanOneByTwelve)
{
    // Deep bass (below 80 Hz) relative to the 100-200 Hz band.
    forEachMatching(kCabinet, 3, 0, [](int s1x8, int a1x12) {
        EXPECT_LT(spectrum(s1x8).ratioDb(0.0, 80.0, 100.0, 200.0), spectrum(a1x12).ratioDb(0.0, 80.0, 100.0, 200.0) - 3.0)
            << "pairs " << s1x8 << " / " << a1x12;
    });
}

TEST(CabinetModelIntent, RibbonIsDarkerThanCondenser)
{
    forEachMatching(kMicrophone, 3, 0, [](int ribbon, int condenser) {
        EXPECT_LT(spectrum(ribbon).ratioDb(6000.0, 10000.0, 300.0, 4000.0),
                  spectrum(condenser).ratioDb(6000.0, 10000.0, 300.0, 4000.0) - 2.0)
            << "pairs " << ribbon << " / " << condenser;
    });
}

TEST(CabinetModelIntent, OffAxisPositionsAreDarkerThanAxis)
{
    for (int off : {1, 2})
        forEachMatching(kPosition, off, 0, [](int offAxis, int axis) {
            EXPECT_LT(spectrum(offAxis).ratioDb(4000.0, 10000.0, 300.0, 4000.0),
                      spectrum(axis).ratioDb(4000.0, 10000.0, 300.0, 4000.0) - 0.5)
                << "pairs " << offAxis << " / " << axis;
        });
}

TEST(CabinetModelIntent, FarMicrophoneHearsTheSoundLater)
{
    // Onset: first sample at a quarter of the peak. 10 samples at 44.1 kHz
    // is under 8 cm of extra path.
    forEachMatching(kDistance, 2, 0, [](int far, int close) {
        EXPECT_GE(cabtest::onset(lowTable(far), kCabinetTableLength, 0.25),
                  cabtest::onset(lowTable(close), kCabinetTableLength, 0.25) + 10)
            << "pairs " << far << " / " << close;
    });
}

TEST(CabinetModelIntent, GroundReflectionCombsMoreThanTheStand)
{
    // Ripple of the magnitude around its own 3/4-octave average, 400 Hz to
    // 5 kHz. Break-up peaks ripple both alike, so the single comparisons
    // only must not contradict; on average the ground must comb clearly
    // more.
    double sumDifference = 0.0;
    int count = 0, deeper = 0;
    forEachMatching(kEnvironment, 1, 0, [&](int grf, int stand) {
        const double d = spectrum(grf).rippleDb(400.0, 5000.0, 0.75) - spectrum(stand).rippleDb(400.0, 5000.0, 0.75);
        EXPECT_GT(d, -0.5) << "pairs " << grf << " / " << stand;
        sumDifference += d;
        deeper += d > 0.0 ? 1 : 0;
        ++count;
    });
    EXPECT_GT(sumDifference / count, 0.75);
    EXPECT_GE(deeper, count * 9 / 10);
}

} // namespace
