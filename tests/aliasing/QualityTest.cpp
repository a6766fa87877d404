// "Quality" "High" against "Exact" on sines through the bundle: how much of
// the distorted tone folds back (the harmonic-to-inharmonic power ratio of
// the aliasing tool), and that the tone itself stays the same.
#include "tools/aliasing/HarmonicSpectrum.h"
#include "tools/aliasing/ToneRender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace zelvar::aliasing;

namespace {

constexpr uint32_t kSize = 65536;
constexpr double kSettle = 0.25; // seconds before the analysed stretch

SToneSetup setup(int preset, const char* quality, double rate, std::vector<std::string> more = {})
{
    SToneSetup s;
    s.bundle = ZELVAR_BUNDLE;
    s.preset = preset;
    s.sets = {std::string("Quality=") + quality};
    s.sets.insert(s.sets.end(), more.begin(), more.end());
    s.rate = rate;
    return s;
}

std::vector<float> steady(const SToneSetup& s, const STone& tone, double levelDb)
{
    std::string error;
    std::vector<float> out = steadyTone(s, tone, std::pow(10.0, levelDb / 20.0), kSettle, error);
    EXPECT_EQ(out.size(), static_cast<size_t>(tone.size)) << error;
    return out;
}

class HighQuality : public ::testing::TestWithParam<double>
{
};

// Sines at -12 dBFS, every factory preset: with "High" the harmonics
// outweigh what folded back by at least 60 dB near 1 and 2.5 kHz and 45 dB
// near 5 kHz, at 44.1, 48 and 96 kHz. The tones sit on odd bins of the
// analysis, so no folded harmonic lands on a true one.
TEST_P(HighQuality, KeepsFoldedBackPowerFarBelowTheHarmonics)
{
    const double rate = GetParam();
    CHarmonicAnalyzer analyzer(kSize);
    struct Case
    {
        double hz, leastDb;
    };
    for (int preset = 0; preset < 9; ++preset)
        for (const Case c : {Case{1000.0, 60.0}, Case{2500.0, 60.0}, Case{5000.0, 45.0}})
        {
            const STone tone = coherentTone(c.hz, rate, kSize);
            const std::vector<float> out = steady(setup(preset, "High", rate), tone, -12.0);
            ASSERT_FALSE(out.empty());
            EXPECT_GE(analyzer.balance(out.data(), tone, rate).ratioDb(), c.leastDb)
                << "preset " << preset << ", " << tone.frequency << " Hz";
        }
}

INSTANTIATE_TEST_SUITE_P(Rates, HighQuality, ::testing::Values(44100.0, 48000.0, 96000.0));

// What "High" removes: "Exact" folds back a lot of a 5 kHz tone on the
// metal preset.
TEST(ExactQuality, FoldsBackWhatHighRemoves)
{
    CHarmonicAnalyzer analyzer(kSize);
    const STone tone = coherentTone(5000.0, 48000.0, kSize);
    const std::vector<float> out = steady(setup(3, "Exact", 48000.0), tone, -12.0);
    ASSERT_FALSE(out.empty());
    EXPECT_LT(analyzer.balance(out.data(), tone, 48000.0).ratioDb(), 30.0);
}

// Small signals: with the gate off (at these levels its gain dips around
// every zero crossing, a distortion of its own) the tone's level through
// "High" is that through "Exact" to within 0.1 dB from 20 Hz to 15 kHz.
TEST(QualityTone, SmallSignalsKeepTheirLevel)
{
    CHarmonicAnalyzer analyzer(kSize);
    for (const double rate : {48000.0, 44100.0})
        for (int preset = 0; preset < 9; ++preset)
        {
            if (rate != 48000.0 && preset != 0 && preset != 3)
                continue;
            for (const double hz : {20.0, 100.0, 1000.0, 5000.0, 10000.0, 15000.0})
            {
                const STone tone = coherentTone(hz, rate, kSize);
                const std::vector<std::string> gateOff = {"NG2 Threshold=-90"};
                const std::vector<float> exact = steady(setup(preset, "Exact", rate, gateOff), tone, -60.0);
                const std::vector<float> high = steady(setup(preset, "High", rate, gateOff), tone, -60.0);
                ASSERT_FALSE(exact.empty());
                ASSERT_FALSE(high.empty());
                EXPECT_NEAR(analyzer.harmonicDb(high.data(), tone, 1), analyzer.harmonicDb(exact.data(), tone, 1), 0.1)
                    << rate << " Hz, preset " << preset << ", " << tone.frequency << " Hz";
            }
        }
}

// A 200 Hz tone at -12 dBFS: harmonics 1 to 10 at the levels "Exact" gives
// them, to within 0.5 dB, on the clean preset 0 and the metal preset 3.
TEST(QualityTone, HarmonicsKeepTheirLevels)
{
    CHarmonicAnalyzer analyzer(kSize);
    const STone tone = coherentTone(200.0, 48000.0, kSize);
    for (const int preset : {0, 3})
    {
        const std::vector<float> exact = steady(setup(preset, "Exact", 48000.0), tone, -12.0);
        const std::vector<float> high = steady(setup(preset, "High", 48000.0), tone, -12.0);
        ASSERT_FALSE(exact.empty());
        ASSERT_FALSE(high.empty());
        for (uint32_t m = 1; m <= 10; ++m)
            EXPECT_NEAR(analyzer.harmonicDb(high.data(), tone, m), analyzer.harmonicDb(exact.data(), tone, m), 0.5)
                << "preset " << preset << ", harmonic " << m;
    }
}

} // namespace
