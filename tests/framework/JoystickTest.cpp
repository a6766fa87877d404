/*
 * Checks the four corner weights and two axis outputs that CPlugIn::computeJoystickMix derives
 * from an x, y position and a flag, and checks when the framework passes such a mix to
 * onJoystickMix. Unsmoothed axes mix as soon as a setter is called. Smoothed axes mix once per
 * smoothControls() step, from the smoothed position. prepareStream must run after the smooth flags
 * are set, so that the coefficients and starting state exist.
 */
#include "RecordingEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace {

// One table row holds an input position, the flag passed to computeJoystickMix and the expected
// mix.
struct MixCase
{
    float x;
    float y;
    bool flag;
    CJoystickMix expected;
};

// GoogleTest uses this to print the input of a failing row.
void PrintTo(const MixCase& c, std::ostream* os)
{
    *os << "(" << c.x << ", " << c.y << ", " << (c.flag ? "true" : "false") << ")";
}

class JoystickMix : public testing::TestWithParam<MixCase>
{
};

// Each of the six outputs only has to match within 1e-6, because the expected values are rounded
// to seven places.
TEST_P(JoystickMix, GivesTheCornerWeightsAndAxisOutputs)
{
    const MixCase& c = GetParam();
    const CJoystickMix mix = CPlugIn::computeJoystickMix(c.x, c.y, c.flag);
    EXPECT_NEAR(mix.weightA, c.expected.weightA, 1e-6);
    EXPECT_NEAR(mix.weightB, c.expected.weightB, 1e-6);
    EXPECT_NEAR(mix.weightC, c.expected.weightC, 1e-6);
    EXPECT_NEAR(mix.weightD, c.expected.weightD, 1e-6);
    EXPECT_NEAR(mix.axisOutput1, c.expected.axisOutput1, 1e-6);
    EXPECT_NEAR(mix.axisOutput2, c.expected.axisOutput2, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, JoystickMix,
    testing::Values(
        // the centre, in either frame
        MixCase{0.0f, 0.0f, true, {0.25, 0.25, 0.25, 0.25, 0.5, 0.5}},
        MixCase{0.0f, 0.0f, false, {0.25, 0.25, 0.25, 0.25, 0.5, 0.5}},
        // A clamped up from -0.00814, C clamped down from 1.00419
        MixCase{1.0f, 0.0f, true, {0.0, 0.0, 1.0, 0.0039535, 1.0, 0.5}},
        MixCase{0.0f, 1.0f, true, {0.0, 1.0, 0.0039380, 0.0000155, 0.5, 1.0}},
        MixCase{0.5f, 0.25f, true, {0.0402238, 0.3282064, 0.5504564, 0.0811134, 0.75, 0.625}},
        MixCase{1.0f, 0.0f, false, {0.0, 0.5001240, 0.5040620, 0.0019845, 0.75, 0.75}},
        MixCase{-1.0f, -1.0f, false, {0.0, 0.0, 0.0, 1.0, 0.5, 0.0}},
        // beyond the square the corner coordinates stop at -1 and 254
        MixCase{2.0f, 0.0f, false, {0.0, 0.5001240, 0.5040620, 0.0019845, 1.0, 1.0}},
        MixCase{-2.0f, 0.0f, false, {0.4959225, 0.0, 0.0, 0.5080310, 0.0, 0.0}},
        MixCase{0.0f, -2.0f, false, {0.0, 0.0, 0.5040620, 0.5080310, 1.0, 0.0}},
        MixCase{1.0f, 1.0f, true, {0.0, 0.5001240, 0.5040620, 0.0019845, 1.0, 1.0}}));

class Joystick : public testing::Test
{
protected:
    // The mix is recomputed and narrowed to float, and the recorded call must match it exactly, so
    // the framework passes the same mix narrowed to float.
    static void expectMix(const JoystickMixCall& call, float x, float y, bool flag)
    {
        const CJoystickMix mix = CPlugIn::computeJoystickMix(x, y, flag);
        EXPECT_EQ(call.weightA, static_cast<float>(mix.weightA));
        EXPECT_EQ(call.weightB, static_cast<float>(mix.weightB));
        EXPECT_EQ(call.weightC, static_cast<float>(mix.weightC));
        EXPECT_EQ(call.weightD, static_cast<float>(mix.weightD));
        EXPECT_EQ(call.axisOutput1, static_cast<float>(mix.axisOutput1));
        EXPECT_EQ(call.axisOutput2, static_cast<float>(mix.axisOutput2));
    }

    // The smooth flags must be set before prepareStream, which derives the smoothing coefficients
    // and starting state.
    void smoothBoth()
    {
        effect.joystickX.smooth = true;
        effect.joystickY.smooth = true;
        effect.prepareStream();
    }

    RecordingEffect effect;
};

// Each setter on an unsmoothed axis produces exactly one mix, straight away, and a smoothing step
// adds nothing.
TEST_F(Joystick, UnsmoothedAxesMixOnEveryCallInTheXAxisFrame)
{
    effect.setJoystickX(1.0f, true);
    ASSERT_EQ(effect.mixes.size(), 1u);
    expectMix(effect.mixes[0], 1.0f, 0.0f, true);

    // Y's own flag is stored, but the mix is taken in X's frame.
    effect.setJoystickY(-0.5f, false);
    ASSERT_EQ(effect.mixes.size(), 2u);
    expectMix(effect.mixes[1], 1.0f, -0.5f, true);
    EXPECT_TRUE(effect.joystickX.axisFlag);
    EXPECT_FALSE(effect.joystickY.axisFlag);

    const CJoystickPosition position = effect.getJoystick();
    EXPECT_EQ(position.x, 1.0f);
    EXPECT_EQ(position.y, -0.5f);
    effect.smoothControls();
    EXPECT_EQ(effect.mixes.size(), 2u);
}

// With both axes smoothed, the setters only set targets. From rest at 0, the first step moves each
// axis to target * smoothB. After that, every step mixes once, 100001 in total, and the axes
// settle on their exact targets.
TEST_F(Joystick, SmoothedAxesMixFromTheSmoothingStepOnEverySample)
{
    smoothBoth();
    effect.setJoystickX(0.8f, false);
    effect.setJoystickY(-0.4f, false);
    EXPECT_TRUE(effect.mixes.empty());
    EXPECT_EQ(effect.getJoystick().x, 0.0f);
    EXPECT_EQ(effect.getJoystick().y, 0.0f);

    effect.smoothControls();
    ASSERT_EQ(effect.mixes.size(), 1u);
    const CJoystickPosition first = effect.getJoystick();
    EXPECT_EQ(first.x, 0.8f * effect.joystickX.smoothB);
    EXPECT_EQ(first.y, -0.4f * effect.joystickY.smoothB);
    expectMix(effect.mixes[0], first.x, first.y, false);

    for (int i = 0; i < 100000; ++i)
        effect.smoothControls();
    EXPECT_EQ(effect.mixes.size(), 100001u);
    EXPECT_EQ(effect.getJoystick().x, 0.8f);
    EXPECT_EQ(effect.getJoystick().y, -0.4f);
}

// With 10 ms at 48000 Hz the time constant is 480 samples, so smoothA = exp(-2π / 480). The
// smoother starts at the axis's current 0.5, so the first step does not move it.
TEST_F(Joystick, PrepareStreamStartsASmoothedAxisAtRest)
{
    effect.joystickX.axisPosition = 0.5f;
    effect.joystickX.smoothTimeMs = 10.0f;
    effect.sampleRate = 48000;
    smoothBoth();
    EXPECT_FLOAT_EQ(effect.joystickX.smoothA, std::exp(static_cast<float>(-6.283185307179586 / 480.0)));
    EXPECT_EQ(effect.joystickX.smoothTarget, 0.5f);
    EXPECT_EQ(effect.joystickX.smoothState, 0.5f);
    EXPECT_EQ(effect.joystickX.smoothLast, 0.5f);

    effect.smoothControls();
    EXPECT_EQ(effect.getJoystick().x, 0.5f);
}

// Only one smoothed axis: the other one follows its calls directly, and the
// smoothed one still reaches its target.
TEST_F(Joystick, AnUnsmoothedAxisBesideASmoothedOneIsNotPinned)
{
    // Only X is smoothed, yet Y's value still takes effect. No mix is made until the next
    // smoothing step, which then mixes once.
    effect.joystickX.smooth = true;
    effect.prepareStream();
    effect.setJoystickY(0.6f, true);
    EXPECT_TRUE(effect.mixes.empty());
    effect.smoothControls();
    EXPECT_EQ(effect.getJoystick().y, 0.6f);
    ASSERT_EQ(effect.mixes.size(), 1u);

    // A fresh effect with only Y smoothed checks that Y alone still glides onto its exact target.
    RecordingEffect other;
    other.joystickY.smooth = true;
    other.prepareStream();
    other.setJoystickY(0.6f, true);
    for (int i = 0; i < 100000; ++i)
        other.smoothControls();
    EXPECT_EQ(other.getJoystick().y, 0.6f);
}

} // namespace
