/*
 * Checks a sample-by-sample noise gate whose gain moves geometrically toward a target of 0 or 1.
 * setCoefficients turns attack and release times, a sample rate and a dB threshold into a closing
 * coefficient, an opening coefficient and a linear threshold. Each process call compares the
 * sample's magnitude with the threshold, picks the target, moves the gain one step and returns the
 * sample times the new gain. The tests cover the initial state, the default numbers, both ramps,
 * the boundary at the threshold, and how invalid or extreme settings are handled.
 */
#include "amp/NoiseGate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

// The attack time sets the closing coefficient and the release time sets the opening one. The
// invalid-input cases below show this by which coefficient each bad value leaves untouched.
constexpr double kAttackMs = 350.0;
constexpr double kReleaseMs = 25.0;
constexpr double kSampleRate = 44100.0;
constexpr double kThresholdDb = -50.0;

CNoiseGate defaultGate()
{
    CNoiseGate gate;
    gate.setCoefficients(kAttackMs, kReleaseMs, kSampleRate, kThresholdDb);
    return gate;
}

// The tolerance scales with the expected value, so an expected 0 demands an exact match.
void expectRelative(double actual, double expected, double tolerance)
{
    EXPECT_NEAR(actual, expected, std::fabs(expected) * tolerance);
}

} // namespace

TEST(NoiseGate, StartsOpenWithZeroCoefficientsSoTheGainJumpsToItsTarget)
{
    CNoiseGate gate;
    EXPECT_EQ(gate.gain(), 1.0);
    EXPECT_EQ(gate.targetGain(), 1.0);
    EXPECT_EQ(gate.closingCoefficient(), 0.0);
    EXPECT_EQ(gate.openingCoefficient(), 0.0);
    EXPECT_EQ(gate.threshold(), 0.0);

    // With a threshold of 0, a zero sample counts as at the threshold, so the target becomes 0.
    // With zero coefficients the gain reaches its target in a single step.
    EXPECT_EQ(gate.process(0.0), 0.0);
    EXPECT_EQ(gate.gain(), 0.0);
    EXPECT_EQ(gate.process(-0.25), -0.25);
    EXPECT_EQ(gate.gain(), 1.0);
    EXPECT_EQ(gate.lastOutput(), -0.25);
}

TEST(NoiseGate, DefaultSettingsGiveTheKnownCoefficients)
{
    const CNoiseGate gate = defaultGate();
    // These agree with closing^15435 ≈ 0.01 for 350 ms at 44.1 kHz, opening^1102.5 ≈ 0.01 for 25
    // ms, and a threshold of 10^(-50/20).
    expectRelative(gate.closingCoefficient(), 0.9997016855680293, 1e-15);
    expectRelative(gate.openingCoefficient(), 0.9958316865235913, 1e-15);
    expectRelative(gate.threshold(), 0.0031622776601683794, 1e-15);
    // Setting coefficients leaves the gains alone.
    EXPECT_EQ(gate.gain(), 1.0);
    EXPECT_EQ(gate.targetGain(), 1.0);
}

TEST(NoiseGate, SilenceClosesByTheClosingCoefficientToOnePercentInTheAttackTime)
{
    CNoiseGate gate = defaultGate();
    const double closing = gate.closingCoefficient();
    double expected = 1.0;
    const int attackSamples = static_cast<int>(kAttackMs * kSampleRate / 1000.0); // 15435
    for (int n = 0; n < attackSamples; ++n)
    {
        EXPECT_EQ(gate.process(0.0), 0.0);
        expected *= closing;
        if (n < 3)
        {
            EXPECT_DOUBLE_EQ(gate.gain(), expected);
        }
    }
    EXPECT_EQ(gate.targetGain(), 0.0);
    // After 15435 closing steps the gain is 0.01 to within a relative 1e-9, so the attack time is
    // the time for the gain to fall by 40 dB.
    expectRelative(gate.gain(), 0.01, 1e-9);
}

TEST(NoiseGate, SignalAboveThresholdOpensGeometricallyByTheOpeningCoefficient)
{
    CNoiseGate gate = defaultGate();
    // 20000 silent samples drive the gain below 0.01 before the opening ramp is measured.
    for (int n = 0; n < 20000; ++n)
        gate.process(0.0);
    ASSERT_LT(gate.gain(), 0.01);

    const double opening = gate.openingCoefficient();
    const double x = 0.5;
    for (int n = 0; n < 2000; ++n)
    {
        const double distance = 1.0 - gate.gain();
        const double y = gate.process(x);
        EXPECT_EQ(gate.targetGain(), 1.0);
        // Each sample above the threshold shrinks the distance to 1 by the opening factor.
        expectRelative(1.0 - gate.gain(), distance * opening, 1e-9);
        // The output uses the gain after this sample's update.
        EXPECT_DOUBLE_EQ(y, x * gate.gain());
    }
}

TEST(NoiseGate, SampleExactlyAtTheThresholdCloses)
{
    for (double sign : {1.0, -1.0})
    {
        CNoiseGate gate = defaultGate();
        const double t = gate.threshold();
        // A magnitude exactly equal to the threshold counts as below it for either sign. One step
        // from gain 1 then leaves gain = closing.
        gate.process(sign * t);
        EXPECT_EQ(gate.targetGain(), 0.0);
        EXPECT_DOUBLE_EQ(gate.gain(), gate.closingCoefficient());

        // The next representable value above the threshold already opens the gate.
        gate.process(sign * std::nextafter(t, 1.0));
        EXPECT_EQ(gate.targetGain(), 1.0);
    }
}

TEST(NoiseGate, InvalidTimesOrRatesKeepThePreviousCoefficients)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        double attackMs, releaseMs, sampleRate;
        bool closingKept, openingKept;
    } cases[] = {
        {0.0, kReleaseMs, kSampleRate, true, false},  {-1.0, kReleaseMs, kSampleRate, true, false},
        {nan, kReleaseMs, kSampleRate, true, false},  {inf, kReleaseMs, kSampleRate, true, false},
        {kAttackMs, 0.0, kSampleRate, false, true},   {kAttackMs, -5.0, kSampleRate, false, true},
        {kAttackMs, nan, kSampleRate, false, true},   {kAttackMs, inf, kSampleRate, false, true},
        {kAttackMs, kReleaseMs, 0.0, true, true},     {kAttackMs, kReleaseMs, -44100.0, true, true},
        {kAttackMs, kReleaseMs, nan, true, true},     {kAttackMs, kReleaseMs, inf, true, true},
    };
    for (const auto& c : cases)
    {
        // Start from settings that differ from the defaults so "kept" is visible.
        CNoiseGate gate;
        gate.setCoefficients(10.0, 5.0, 48000.0, -40.0);
        const double closing = gate.closingCoefficient();
        const double opening = gate.openingCoefficient();

        // An invalid attack keeps only the closing coefficient, an invalid release keeps only the
        // opening one, and an invalid sample rate keeps both. The threshold is recomputed from
        // kThresholdDb in every case.
        gate.setCoefficients(c.attackMs, c.releaseMs, c.sampleRate, kThresholdDb);
        const CNoiseGate reference = defaultGate();
        EXPECT_EQ(gate.closingCoefficient(), c.closingKept ? closing : reference.closingCoefficient())
            << c.attackMs << " " << c.releaseMs << " " << c.sampleRate;
        EXPECT_EQ(gate.openingCoefficient(), c.openingKept ? opening : reference.openingCoefficient())
            << c.attackMs << " " << c.releaseMs << " " << c.sampleRate;
        EXPECT_EQ(gate.threshold(), reference.threshold());
    }

    CNoiseGate gate = defaultGate();
    const double threshold = gate.threshold();
    // A NaN threshold in dB keeps the previous linear threshold.
    gate.setCoefficients(kAttackMs, kReleaseMs, kSampleRate, nan);
    EXPECT_EQ(gate.threshold(), threshold);
}

TEST(NoiseGate, ExtremeButValidTimesStayWithinZeroAndOne)
{
    CNoiseGate gate;
    // An attack of 1e-300 ms gives closing exactly 0, and a release of 1e300 ms at 1e300 Hz gives
    // opening exactly 1, so neither coefficient leaves [0, 1].
    gate.setCoefficients(1e-300, 1e300, 1e300, kThresholdDb);
    EXPECT_EQ(gate.closingCoefficient(), 0.0);
    EXPECT_EQ(gate.openingCoefficient(), 1.0);
}
