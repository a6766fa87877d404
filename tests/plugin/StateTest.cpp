// Saving and restoring the processor's state: the exact byte layout, bit
// exact round trips, and streams that are empty, cut short, too long or
// random.
#include "ProcessorFixture.h"

#include "plugin/ParameterIds.h"

#include "public.sdk/source/common/memorystream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace {

using namespace probe_fixture;

using Bytes = std::vector<uint8_t>;

void append(Bytes& bytes, const void* data, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size); // little-endian host
}

template <typename T>
void append(Bytes& bytes, T value)
{
    append(bytes, &value, sizeof value);
}

class StateTest : public ProcessorTest
{
protected:
    tresult restoreController(Bytes bytes)
    {
        MemoryStream stream(bytes.data(), static_cast<TSize>(bytes.size()));
        return instance->controller()->setComponentState(&stream);
    }

    tresult restoreComponent(Bytes bytes)
    {
        MemoryStream stream(bytes.data(), static_cast<TSize>(bytes.size()));
        return instance->component()->setState(&stream);
    }

    Bytes save()
    {
        Bytes bytes;
        EXPECT_EQ(instance->getState(bytes), kResultOk);
        return bytes;
    }

    // The probe's controls in list order: float, enum, int, double, float,
    // float, meter (no bytes), float of an unpublished type, meter.
    Bytes stateOf(float gain, uint32 mode, int32 steps, double fine, float freq, float level, float hidden,
                  int16 bypassFlag, float x, float y, uint64 version = 1)
    {
        Bytes b;
        append(b, version);
        append(b, gain);
        append(b, mode);
        append(b, steps);
        append(b, fine);
        append(b, freq);
        append(b, level);
        append(b, hidden);
        append(b, bypassFlag);
        if (version != 0)
        {
            append(b, x);
            append(b, y);
        }
        return b;
    }
};

TEST_F(StateTest, WritesTheDocumentedLittleEndianLayout)
{
    create();
    effect().gain = 0.05f;
    const Bytes bytes = save();
    const Bytes expected = stateOf(0.05f, 2, 3, static_cast<double>(0.25f), 0.1f, 2.0f, 0.0f, 0, 0.0f, 0.0f);
    EXPECT_EQ(bytes, expected);
    // The literal bytes a user of the format would look for.
    const Bytes head = {0x01, 0, 0, 0, 0, 0, 0, 0, 0xCD, 0xCC, 0x4C, 0x3D, 0x02, 0, 0, 0};
    ASSERT_GE(bytes.size(), head.size());
    EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));
    EXPECT_EQ(bytes.size(), 8u + 4 + 4 + 4 + 8 + 4 + 4 + 4 + 2 + 8); // meters add nothing
}

TEST_F(StateTest, RoundTripsIntoAFreshInstanceBitForBit)
{
    create();
    effect().gain = 0.123456789f;
    effect().mode = 1;
    effect().steps = 7;
    effect().fine = 0.1; // stored in single precision
    effect().freq = 0.333333f;
    effect().level = 1234.5678f;
    effect().setJoystickX(0.25f, true);
    effect().setJoystickY(-0.75f, true);
    ProcessConfig config;
    buffers = std::make_unique<ProcessBuffers>(config);
    ASSERT_EQ(instance->setupProcessing(48000.0, 512), kResultOk);
    ASSERT_EQ(instance->activate(), kResultOk);
    buffers->inputChanges().add(0x808, 0, 1.0);
    ASSERT_EQ(run(1), kResultOk);
    const Bytes saved = save();
    buffers.reset();

    auto first = std::move(instance);
    auto firstModule = std::move(module);
    create();
    ASSERT_EQ(instance->setState(saved), kResultOk);
    EXPECT_EQ(effect().gain, 0.123456789f);
    EXPECT_EQ(effect().mode, 1u);
    EXPECT_EQ(effect().steps, 7);
    EXPECT_EQ(effect().fine, static_cast<double>(0.1f));
    EXPECT_EQ(effect().freq, 0.333333f);
    EXPECT_EQ(effect().level, 1234.5678f);
    EXPECT_EQ(effect().getJoystick().x, 0.25f);
    EXPECT_EQ(effect().getJoystick().y, -0.75f);
    EXPECT_EQ(save(), saved);

    // The controller side follows the same bytes.
    ASSERT_EQ(restoreController(saved), kResultOk);
    EXPECT_NEAR(instance->normalized(kGain), 0.123456789, 1e-7);
    EXPECT_DOUBLE_EQ(instance->normalized(kMode), 0.5);
    EXPECT_DOUBLE_EQ(instance->normalized(kSteps), 0.7);
    EXPECT_EQ(instance->normalized(0x808), 1.0);
    EXPECT_DOUBLE_EQ(instance->normalized(0x8005), 0.625);
    EXPECT_DOUBLE_EQ(instance->normalized(0x8006), 0.125);
    first.reset();
    firstModule.reset();
}

// An effect with a choice of quality: version 2 stores the index after the
// joystick; version 1, as every earlier project saved it, restores item 0;
// a stream cut inside the index is refused with the values before it kept.
TEST_F(StateTest, QualityFollowsTheJoystickFromVersionTwoOn)
{
    ProbeEffect::config.qualityItems = "Exact,High";
    ProbeEffect::config.initialQuality = 1;
    create();
    constexpr ParamID kQuality = 0x809;
    EXPECT_EQ(effect().quality, 1u);
    EXPECT_EQ(instance->normalized(kQuality), 1.0);
    Bytes fresh = stateOf(0.5f, 2, 3, static_cast<double>(0.25f), 0.1f, 2.0f, 0.0f, 0, 0.0f, 0.0f, 2);
    append(fresh, uint32{1});
    EXPECT_EQ(save(), fresh);

    // Version 1: "Exact", in the effect and in the controller.
    const Bytes v1 = stateOf(0.75f, 1, 2, 0.5, 0.2f, 30.0f, 0.0f, 0, 0.0f, 0.0f, 1);
    ASSERT_EQ(restoreComponent(v1), kResultOk);
    ASSERT_EQ(restoreController(v1), kResultOk);
    EXPECT_EQ(effect().quality, 0u);
    EXPECT_EQ(instance->normalized(kQuality), 0.0);

    // Version 2 round trips; an index beyond the items is pinned to the last.
    for (const uint32 stored : {1u, 0u, 7u})
    {
        Bytes v2 = stateOf(0.25f, 0, 1, 0.5, 0.2f, 30.0f, 0.0f, 0, 0.5f, 0.0f, 2);
        append(v2, stored);
        ASSERT_EQ(restoreComponent(v2), kResultOk);
        ASSERT_EQ(restoreController(v2), kResultOk);
        const uint32 expected = std::min(stored, 1u);
        EXPECT_EQ(effect().quality, expected);
        EXPECT_EQ(instance->normalized(kQuality), static_cast<double>(expected));
        Bytes again = v2;
        again.resize(again.size() - 4);
        append(again, expected);
        EXPECT_EQ(save(), again);
    }

    // Cut inside the index: refused, the controls and joystick before it
    // restored, the quality left as it was.
    Bytes cut = stateOf(0.125f, 1, 4, 0.5, 0.2f, 30.0f, 0.0f, 0, -0.5f, 0.25f, 2);
    append(cut, uint32{0});
    cut.resize(cut.size() - 2);
    EXPECT_EQ(restoreComponent(cut), kResultFalse);
    EXPECT_EQ(effect().gain, 0.125f);
    EXPECT_EQ(effect().getJoystick().y, 0.25f);
    EXPECT_EQ(effect().quality, 1u);
}

TEST_F(StateTest, RestoringBypassReachesProcessingAndTheParameter)
{
    start();
    ASSERT_EQ(restoreComponent(stateOf(0.5f, 0, 0, 0.0, 0.1f, 20.0f, 0.0f, 1, 0.0f, 0.0f)), kResultOk);
    ASSERT_EQ(restoreController(stateOf(0.5f, 0, 0, 0.0, 0.1f, 20.0f, 0.0f, 1, 0.0f, 0.0f)), kResultOk);
    EXPECT_EQ(instance->normalized(0x808), 1.0);
    buffers->input(0)[0] = 0.3f;
    ASSERT_EQ(run(1), kResultOk);
    EXPECT_EQ(buffers->output(0)[0], 0.3f);
    EXPECT_EQ(ProbeEffect::log.frames, 0);
}

TEST_F(StateTest, VersionZeroLeavesTheJoystickAlone)
{
    create();
    effect().setJoystickX(0.5f, true);
    ASSERT_EQ(restoreComponent(stateOf(0.75f, 1, 2, 0.5, 0.2f, 30.0f, 0.0f, 0, 0.0f, 0.0f, 0)), kResultOk);
    EXPECT_EQ(effect().gain, 0.75f);
    EXPECT_EQ(effect().getJoystick().x, 0.5f);
}

TEST_F(StateTest, ValuesOutsideTheirRangesArePinnedNotTrusted)
{
    create();
    // An enumeration index of four billion, an integer far beyond its range,
    // an infinite float and a joystick off the pad.
    const Bytes hostile = stateOf(std::numeric_limits<float>::infinity(), 4000000000u, -2000000000, 1e300, -5.0f,
                                  1e30f, 3.0f, 7, 9.0f, -9.0f);
    ASSERT_EQ(restoreComponent(hostile), kResultOk);
    EXPECT_EQ(effect().gain, 1.0f);
    EXPECT_EQ(effect().mode, 2u);
    EXPECT_EQ(effect().steps, 0);
    EXPECT_EQ(effect().fine, 1.0);
    EXPECT_EQ(effect().freq, 0.005f);
    EXPECT_EQ(effect().level, 20000.0f);
    EXPECT_EQ(effect().getJoystick().x, 1.0f);
    EXPECT_EQ(effect().getJoystick().y, -1.0f);

    ASSERT_EQ(restoreController(hostile), kResultOk);
    for (const auto& p : instance->parameters())
    {
        const double v = instance->normalized(p.id);
        EXPECT_TRUE(v >= 0.0 && v <= 1.0) << p.title << " " << v;
    }
    // A NaN is damage, not a value: the restore stops there.
    const Bytes withNaN = stateOf(0.3f, 1, 1, std::nan(""), 0.1f, 20.0f, 0.0f, 0, 0.0f, 0.0f);
    EXPECT_EQ(restoreComponent(withNaN), kResultFalse);
    EXPECT_EQ(effect().gain, 0.3f); // the values before it stay
    EXPECT_EQ(restoreController(withNaN), kResultFalse);
}

TEST_F(StateTest, ShortEmptyLongAndRandomStreamsNeverHurt)
{
    create();
    const Bytes valid = stateOf(0.25f, 1, 4, 0.5, 0.2f, 300.0f, 0.0f, 0, 0.1f, 0.2f);
    EXPECT_EQ(restoreComponent({}), kResultFalse);
    EXPECT_EQ(restoreController({}), kResultFalse);
    EXPECT_NE(instance->component()->setState(nullptr), kResultOk);
    EXPECT_NE(instance->controller()->setComponentState(nullptr), kResultOk);
    for (size_t cut = 1; cut < valid.size(); ++cut)
    {
        const Bytes prefix(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_EQ(restoreComponent(prefix), kResultFalse) << cut;
        EXPECT_EQ(restoreController(prefix), kResultFalse) << cut;
    }
    // Trailing bytes after a complete state are ignored.
    Bytes longer = valid;
    longer.resize(valid.size() + 100, 0xAB);
    EXPECT_EQ(restoreComponent(longer), kResultOk);
    EXPECT_EQ(effect().steps, 4);

    std::mt19937 rng(42);
    for (int round = 0; round < 500; ++round)
    {
        Bytes noise(rng() % 80);
        for (auto& b : noise)
            b = static_cast<uint8_t>(rng());
        restoreComponent(noise);
        restoreController(noise);
        EXPECT_TRUE(effect().gain >= 0.0f && effect().gain <= 1.0f);
        EXPECT_LE(effect().mode, 2u);
        EXPECT_TRUE(effect().steps >= 0 && effect().steps <= 10);
        EXPECT_TRUE(effect().fine >= -1.0 && effect().fine <= 1.0);
    }
}

TEST_F(StateTest, WithoutAnEffectThereIsNothingToRestore)
{
    ProbeEffect::config.createNothing = true;
    create();
    const Bytes saved = save();
    EXPECT_EQ(saved.size(), 8u + 2 + 8);
    EXPECT_EQ(restoreComponent(saved), kResultFalse);
    EXPECT_EQ(restoreController(saved), kResultFalse);
}

} // namespace

namespace {

using namespace probe_fixture;

TEST_F(StateTest, WhileActiveARestoreWaitsForTheAudioThread)
{
    start();
    Bytes saved = stateOf(0.9f, 0, 6, 0.5, 0.2f, 300.0f, 0.0f, 0, 0.25f, 0.5f);
    ProbeEffect::log.clear();
    ASSERT_EQ(restoreComponent(saved), kResultOk);
    // Nothing has touched the effect yet: no variable, no control change.
    EXPECT_FLOAT_EQ(effect().gain, 0.5f);
    EXPECT_EQ(effect().steps, 3);
    EXPECT_FALSE(ProbeEffect::log.contains("control 10"));

    // The next block applies it first, then its own automation, which wins.
    buffers->inputChanges().add(kSteps, 0, 0.2);
    ASSERT_EQ(run(1), kResultOk);
    EXPECT_FLOAT_EQ(effect().gain, 0.9f);
    EXPECT_EQ(effect().steps, 2);
    EXPECT_EQ(effect().getJoystick().x, 0.25f);
    EXPECT_LT(ProbeEffect::log.indexOf("control 10"), ProbeEffect::log.indexOf("frame 0 2/2"));
}

TEST_F(StateTest, StoppingAudioAppliesWhatIsStillWaiting)
{
    start();
    ASSERT_EQ(restoreComponent(stateOf(0.1f, 1, 1, 0.0, 0.1f, 20.0f, 0.0f, 0, 0.0f, 0.0f)), kResultOk);
    EXPECT_FLOAT_EQ(effect().gain, 0.5f);
    ASSERT_EQ(instance->deactivate(), kResultOk);
    EXPECT_FLOAT_EQ(effect().gain, 0.1f);
    // Inactive: a restore applies at once.
    ASSERT_EQ(restoreComponent(stateOf(0.2f, 1, 1, 0.0, 0.1f, 20.0f, 0.0f, 0, 0.0f, 0.0f)), kResultOk);
    EXPECT_FLOAT_EQ(effect().gain, 0.2f);
}

} // namespace
