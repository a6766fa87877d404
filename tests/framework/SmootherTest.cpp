/*
 * Checks the one-pole smoother applied to smoothed float and double controls. prepareStream
 * derives each control's coefficients from the sample rate and smoothTimeMs and starts its state
 * at the variable's current value. After that, each smoothControls() call moves the variable one
 * step toward its target and reports each step that changes it. The fixture holds two smoothed
 * controls with range 0..4 and a third, unsmoothed control that must never move, and each test
 * calls prepareStream itself.
 */
#include "RecordingEffect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// 2π is used to derive the expected coefficient.
constexpr double kTwoPi = 6.283185307179586;

class Smoother : public testing::Test
{
protected:
    // The enumerators follow the order in which SetUp appends the controls.
    enum Position : int32_t
    {
        kFloat,
        kDouble,
        kPlain, // not smoothed
    };

    void SetUp() override
    {
        CControlDescriptor d = makeControl(1, kDataFloat, 0.0f, 4.0f);
        d.smooth = true;
        d.floatVar = &floatValue;
        effect.controls().append(d);

        d = makeControl(2, kDataDouble, 0.0f, 4.0f);
        d.smooth = true;
        d.doubleVar = &doubleValue;
        effect.controls().append(d);

        d = makeControl(3, kDataFloat, 0.0f, 4.0f);
        d.floatVar = &plainValue;
        effect.controls().append(d);

        effect.buildControlIndex();
        effect.sampleRate = 44100;
    }

    CControlDescriptor& control(Position position) { return *effect.controlAt(position); }

    RecordingEffect effect;
    float floatValue = 0.0f;
    double doubleValue = 0.0;
    float plainValue = 0.0f;
};

// The time constant in samples is sampleRate * smoothTimeMs / 1000, for example 44100 * 0.1 =
// 4410. The smoother then needs smoothA = exp(-2π / samples) and smoothB = 1 - smoothA. The
// unsmoothed control keeps smoothA at 0.
TEST_F(Smoother, PrepareStreamDerivesTheCoefficientFromTheTimeConstant)
{
    const struct
    {
        int32_t sampleRate;
        float smoothTimeMs;
        double samples;
    } cases[] = {{44100, 100.0f, 4410.0}, {48000, 10.0f, 480.0}, {96000, 250.0f, 24000.0}};
    for (const auto& c : cases)
    {
        effect.sampleRate = c.sampleRate;
        control(kFloat).smoothTimeMs = c.smoothTimeMs;
        effect.prepareStream();

        const CControlDescriptor& d = control(kFloat);
        const float expected = std::exp(static_cast<float>(-kTwoPi / c.samples));
        EXPECT_FLOAT_EQ(d.smoothA, expected) << c.sampleRate << " Hz, " << c.smoothTimeMs << " ms";
        EXPECT_EQ(d.smoothB, 1.0f - d.smoothA);
        // the double copies are the single-precision coefficients widened
        EXPECT_EQ(d.smoothAd, static_cast<double>(d.smoothA));
        EXPECT_EQ(d.smoothBd, static_cast<double>(d.smoothB));
    }
    EXPECT_EQ(control(kPlain).smoothA, 0.0f);
}

// The float fields take the current value narrowed to float, while the double state keeps the full
// double 0.1.
TEST_F(Smoother, PrepareStreamStartsAtTheCurrentValue)
{
    floatValue = 1.25f;
    doubleValue = 0.1; // not representable in single precision
    effect.prepareStream();

    const CControlDescriptor& f = control(kFloat);
    EXPECT_EQ(f.smoothTarget, 1.25f);
    EXPECT_EQ(f.smoothState, 1.25f);
    EXPECT_EQ(f.smoothLast, 1.25f);
    EXPECT_EQ(f.smoothStated, 1.25);
    EXPECT_EQ(f.smoothLastd, 1.25);

    const CControlDescriptor& d = control(kDouble);
    EXPECT_EQ(d.smoothTarget, 0.1f);
    EXPECT_EQ(d.smoothState, 0.1f);
    EXPECT_EQ(d.smoothLast, 0.1f);
    EXPECT_EQ(d.smoothStated, 0.1);
    EXPECT_EQ(d.smoothLastd, 0.1);
}

// From rest at 0 toward 3: every sample that moves the value reports it, the
// value rises steadily, and once the arithmetic stops moving the variable
// holds the exact target and nothing is reported again.
TEST_F(Smoother, GlidesReportingEachMovingSampleThenHoldsTheExactTarget)
{
    effect.prepareStream();
    for (Position position : {kFloat, kDouble})
    {
        effect.changes.clear();
        // Setting a target reports once, and the variable still holds 0 when that report is made.
        effect.setControlPlain(position, 3.0f);
        ASSERT_EQ(effect.changes.size(), 1u);
        EXPECT_EQ(effect.getControlValue(position), 0.0f) << "must not jump";
        effect.changes.clear();

        // From rest at 0, the first step gives 3 * smoothB, using the double coefficient for the
        // double control.
        effect.smoothControls();
        const CControlDescriptor& d = control(position);
        if (position == kFloat)
            EXPECT_EQ(floatValue, 3.0f * d.smoothB);
        else
            EXPECT_EQ(doubleValue, 3.0 * d.smoothBd);

        int samples = 1;
        float previous = effect.getControlValue(position);
        // The loop keeps stepping while every step has reported, and stops at the first quiet step
        // or at the 200000-step limit. Each reported value must not fall and must equal the value
        // seen inside the callback.
        while (effect.changes.size() == static_cast<size_t>(samples) && samples < 200000)
        {
            effect.smoothControls();
            ++samples;
            const float now = effect.getControlValue(position);
            if (effect.changes.size() == static_cast<size_t>(samples))
            {
                EXPECT_GE(now, previous) << "sample " << samples;
                EXPECT_EQ(effect.changes.back().valueSeen, now);
            }
            previous = now;
        }
        const size_t reported = effect.changes.size();
        EXPECT_LT(samples, 200000) << "never settled";
        // A time constant of 4410 / 2pi = 702 samples, followed down to the
        // last bits of the mantissa.
        EXPECT_GT(reported, 5000u) << "position " << position;
        for (const ControlChangeCall& call : effect.changes)
            EXPECT_EQ(call.controlId, d.controlId);

        if (position == kFloat)
            EXPECT_EQ(floatValue, 3.0f);
        else
            EXPECT_EQ(doubleValue, 3.0);
        // Once settled, further steps report nothing and the value stays at exactly 3.
        for (int i = 0; i < 100; ++i)
            effect.smoothControls();
        EXPECT_EQ(effect.changes.size(), reported);
        EXPECT_EQ(effect.getControlValue(position), 3.0f);
    }
    EXPECT_EQ(plainValue, 0.0f);
}

// controlsAtRest() answers whether the next smoothing step would change
// anything, reported or quiet, through a whole glide; a plain control never
// takes it off rest.
TEST_F(Smoother, AtRestExactlyWhenTheNextStepWouldChangeNothing)
{
    // Changing the unsmoothed control does not take the smoothers off rest.
    effect.prepareStream();
    EXPECT_TRUE(effect.controlsAtRest());
    effect.setControlPlain(kPlain, 1.0f);
    EXPECT_TRUE(effect.controlsAtRest());
    for (Position position : {kFloat, kDouble})
    {
        effect.setControlPlain(position, 3.0f);
        bool settled = false;
        for (int step = 0; step < 200000 && !settled; ++step)
        {
            const bool atRest = effect.controlsAtRest();
            const float floatBefore = floatValue;
            const double doubleBefore = doubleValue;
            const size_t reported = effect.changes.size();
            effect.smoothControls();
            // A step counts as a change if it reports or if it quietly alters either variable.
            // Being at rest must mean exactly no change.
            const bool changed =
                effect.changes.size() != reported || floatValue != floatBefore || doubleValue != doubleBefore;
            ASSERT_EQ(atRest, !changed) << "position " << position << ", step " << step;
            settled = atRest;
        }
        EXPECT_TRUE(settled) << "position " << position;
    }
}

// Applying 0.5 now on 0..4 jumps straight to 2. The smoother is left with nothing to do, so 1000
// steps keep it at 2 with the single report from the jump.
TEST_F(Smoother, ControlsAppliedNowStayWhereTheyJumped)
{
    effect.prepareStream();
    for (Position position : {kFloat, kDouble})
    {
        effect.changes.clear();
        effect.setControlNormalized(position, 0.5f, true);
        EXPECT_EQ(effect.getControlValue(position), 2.0f);
        for (int i = 0; i < 1000; ++i)
            effect.smoothControls();
        EXPECT_EQ(effect.getControlValue(position), 2.0f) << "position " << position;
        EXPECT_EQ(effect.changes.size(), 1u) << "position " << position;
    }
}

} // namespace
