/*
 * Checks the DC blocker's one-pole highpass: its default 5 Hz corner at 44.1 kHz, how a constant
 * input decays, how the highest frequency passes, and what setCorner does. Given a zero, negative,
 * NaN or infinite rate, or a NaN or infinite corner, setCorner keeps the old coefficients. It
 * clears the history in every case, which is why the first output after it equals the input.
 */
#include "amp/DCBlocker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(DCBlocker, StartsAtFiveHertzFor44100)
{
    CDCBlocker blocker;
    EXPECT_EQ(blocker.coefficient(), 7.123792865306122e-4);
    EXPECT_EQ(blocker.feedback(), 0.9992876207134694);
    EXPECT_EQ(blocker.lastOutput(), 0.0);

    CDCBlocker set;
    set.setCorner(5.0, 44100.0);
    EXPECT_NEAR(set.coefficient(), blocker.coefficient(), 1e-18);
    EXPECT_NEAR(set.feedback(), blocker.feedback(), 1e-15);
}

TEST(DCBlocker, ConstantInputDecaysByTheFeedbackPerSample)
{
    for (double k : {1.0, -0.3})
    {
        CDCBlocker blocker;
        // A constant k gives k, kR, kR², and so on. The tolerance scales with |k| so that both
        // signs are held to the same relative error.
        const double R = blocker.feedback();
        double expected = k;
        for (int n = 0; n < 5000; ++n)
        {
            const double y = blocker.process(k);
            EXPECT_NEAR(y, expected, 1e-12 * std::fabs(k)) << "sample " << n;
            EXPECT_EQ(blocker.lastOutput(), y);
            expected *= R;
        }
    }
}

TEST(DCBlocker, AlternatingInputPassesWithGainCloseToOne)
{
    CDCBlocker blocker;
    // At the Nyquist frequency the gain is 2 / (1 + R).
    const double nyquistGain = 2.0 / (1.0 + blocker.feedback());
    double y = 0.0;
    // At steady state |y| = 2 − R·|y|, so |y| = 2/(1+R) ≈ 1.00036. After 40000 samples the
    // start-up transient R^n has fallen to about e^-28.5.
    for (int n = 0; n < 40000; ++n)
        y = blocker.process(n % 2 == 0 ? 1.0 : -1.0);
    EXPECT_NEAR(std::fabs(y), nyquistGain, 1e-6);
    EXPECT_NEAR(std::fabs(y), 1.0, 1e-3);
}

TEST(DCBlocker, SetCornerRedesignsAndClearsHistory)
{
    CDCBlocker blocker;
    for (int n = 0; n < 100; ++n)
        blocker.process(0.7);
    blocker.setCorner(5.0, 48000.0);
    // The constant only approximates 2π and the two sides may round differently, so this compares
    // within a few ulps.
    EXPECT_DOUBLE_EQ(blocker.coefficient(), 5.0 * 6.2831853072 / 48000.0);
    EXPECT_DOUBLE_EQ(blocker.feedback(), 1.0 - 5.0 * 6.2831853072 / 48000.0);
    EXPECT_EQ(blocker.lastOutput(), 0.0);
    // With no history the first output is the input itself.
    EXPECT_EQ(blocker.process(0.25), 0.25);
}

TEST(DCBlocker, InvalidCornerOrRateKeepsTheCoefficientsButClearsHistory)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        double cornerHz, sampleRate;
    } cases[] = {{5.0, 0.0}, {5.0, -44100.0}, {5.0, nan}, {5.0, inf}, {nan, 44100.0}, {inf, 44100.0}};
    for (const auto& c : cases)
    {
        CDCBlocker blocker;
        blocker.setCorner(10.0, 48000.0);
        const double w = blocker.coefficient();
        const double R = blocker.feedback();
        blocker.process(0.5);
        blocker.setCorner(c.cornerHz, c.sampleRate);
        EXPECT_EQ(blocker.coefficient(), w) << c.cornerHz << " " << c.sampleRate;
        EXPECT_EQ(blocker.feedback(), R) << c.cornerHz << " " << c.sampleRate;
        EXPECT_EQ(blocker.process(0.25), 0.25);
    }
}
