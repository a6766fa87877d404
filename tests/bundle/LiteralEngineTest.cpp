// The product held to itself built on the literal streaming engines (the
// ZelvarLiteral bundle), through the loaded bundles:
//  - with the controls holding still, the product's output is the literal
//    build's advanced by exactly its delay (825 samples, 762 with "Cab Sw"
//    ON), for every factory preset and in mono, stereo and "Mono" set-ups,
//    in "Exact" (as specified) and in "High";
//  - sweeping a knob every block, its largest step from one sample to the
//    next is no larger than the literal build's (the designs change
//    partition by partition in both, without clicks);
//  - the block-delayed build, which the product's engines replaced, still
//    sounds exactly like the literal one, knobs moving and all.
#include "host/Module.h"
#include "host/PluginInstance.h"
#include "host/ProcessBuffers.h"

#include "pluginterfaces/vst/vstspeaker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace zelvar::host;

namespace {

constexpr int32 kBlock = 200; // not a multiple of the engines' blocks
constexpr int32 kRate = 48000;

// A set-up of the plug-in: bus channels, a factory preset (or none) and
// controls set by title to normalized values, all before the first sample.
struct Configuration
{
    std::string name;
    int32 channels = 2;
    int32 preset = -1;
    std::vector<std::pair<const char*, double>> controls;
};

// Called before each block with the block's index and its parameter changes.
using BlockHook = std::function<void(PluginInstance&, ParameterChanges&, int32 block)>;

// The plug-in's first output channel (and the second, for stereo, after it)
// for `input`, fed to every input channel (the second one inverted).
std::vector<float> render(Module& module, const Configuration& setup, const std::vector<float>& input,
                          const BlockHook& hook = {})
{
    EXPECT_TRUE(module.ok()) << module.error();
    PluginInstance instance(module);
    ProcessConfig config;
    config.inputChannels = config.outputChannels = setup.channels;
    config.maxBlock = kBlock;
    ProcessBuffers buffers(config);
    const SpeakerArrangement arrangement = setup.channels == 1 ? SpeakerArr::kMono : SpeakerArr::kStereo;
    EXPECT_EQ(instance.setBusArrangements(arrangement, arrangement), kResultOk);
    EXPECT_EQ(instance.setupProcessing(kRate, kBlock), kResultOk);
    EXPECT_EQ(instance.activate(), kResultOk);
    if (setup.preset >= 0)
    {
        const auto programs = instance.findParameter("Factory Presets");
        EXPECT_TRUE(programs.has_value());
        if (programs)
            buffers.inputChanges().add(programs->id, 0, setup.preset / 8.0);
    }
    for (const auto& [title, value] : setup.controls)
    {
        const auto p = instance.findParameter(title);
        EXPECT_TRUE(p.has_value()) << title;
        if (p)
            buffers.inputChanges().add(p->id, 0, value);
    }
    std::vector<float> left, right;
    for (int32 done = 0, block = 0; done < static_cast<int32>(input.size()); done += kBlock, ++block)
    {
        if (hook)
            hook(instance, buffers.inputChanges(), block);
        for (int32 i = 0; i < kBlock; ++i)
        {
            const size_t at = static_cast<size_t>(done + i);
            const float x = at < input.size() ? input[at] : 0.0f;
            buffers.input(0)[i] = x;
            if (setup.channels == 2)
                buffers.input(1)[i] = -x;
        }
        EXPECT_EQ(buffers.process(instance.processor(), kBlock), kResultOk);
        left.insert(left.end(), buffers.output(0), buffers.output(0) + kBlock);
        if (setup.channels == 2)
            right.insert(right.end(), buffers.output(1), buffers.output(1) + kBlock);
    }
    instance.deactivate();
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

// Decaying plucks with a little noise.
std::vector<float> plucks(size_t length, size_t from = 0)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> x(length, 0.0f);
    for (size_t i = from; i < length; ++i)
    {
        const float t = static_cast<float>((i - from) % 6000) / static_cast<float>(kRate);
        x[i] = 0.4f * std::exp(-8.0f * t) * std::sin(2.0f * 3.14159265f * 110.0f * t) + 0.01f * noise(rng);
    }
    return x;
}

float peak(const std::vector<float>& v)
{
    float largest = 0.0f;
    for (float x : v)
        largest = std::max(largest, std::fabs(x));
    return largest;
}

// The largest step between neighbouring samples of each channel's output,
// from sample `from` of each channel on.
float largestStep(const std::vector<float>& out, int32 channels, size_t from)
{
    const size_t length = out.size() / static_cast<size_t>(channels);
    float largest = 0.0f;
    for (int32 c = 0; c < channels; ++c)
        for (size_t i = std::max<size_t>(from, 1); i < length; ++i)
        {
            const size_t at = static_cast<size_t>(c) * length + i;
            largest = std::max(largest, std::fabs(out[at] - out[at - 1]));
        }
    return largest;
}

class LiteralEngineTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        product = new Module(ZELVAR_BUNDLE);
        literal = new Module(ZELVAR_LITERAL_BUNDLE);
        blockDelayed = new Module(ZELVAR_BLOCK_DELAYED_BUNDLE);
    }
    static void TearDownTestSuite()
    {
        delete product;
        delete literal;
        delete blockDelayed;
        product = literal = blockDelayed = nullptr;
    }

    static Module* product;
    static Module* literal;
    static Module* blockDelayed;
};

Module* LiteralEngineTest::product = nullptr;
Module* LiteralEngineTest::literal = nullptr;
Module* LiteralEngineTest::blockDelayed = nullptr;

} // namespace

// A second of silence first: the literal chain's delays hold its stages
// silent for a while at start-up where the product's stages already settle,
// and the DC blocker keeps that difference for a long time; after the
// silence both rest in the same state. Then plucks, and every output of the
// product equals the literal one `delay` samples later, on every channel,
// within 1e-6 of the run's peak.
TEST_F(LiteralEngineTest, ProductEqualsTheLiteralBuildAdvancedByItsDelay)
{
    std::vector<Configuration> setups;
    for (int32 preset = 0; preset < 9; ++preset)
        setups.push_back({"preset " + std::to_string(preset), 2, preset, {{"Quality", 0.0}}});
    setups.push_back({"preset 3, Cab Sw ON", 2, 3, {{"Quality", 0.0}, {"Cab Sw", 1.0}}});
    setups.push_back({"mono bus", 1, 5, {{"Quality", 0.0}}});
    setups.push_back({"mono bus, Cab Sw ON", 1, 0, {{"Quality", 0.0}, {"Cab Sw", 1.0}}});
    setups.push_back(
        {"Mono + Right on a stereo bus", 2, 7, {{"Quality", 0.0}, {"StereoMono", 1.0}, {"LeftRight", 1.0}}});
    setups.push_back({"Mono + Left, VintMod ON", 2, 2, {{"Quality", 0.0}, {"StereoMono", 1.0}, {"VintMod Sw", 1.0}}});
    // "High" runs the same anti-aliased stages in both builds.
    setups.push_back({"High, preset 3", 2, 3, {{"Quality", 1.0}}});
    setups.push_back({"High, mono bus, preset 7", 1, 7, {{"Quality", 1.0}}});

    const size_t settle = kRate;
    const std::vector<float> input = plucks(settle + 12000, settle);
    for (const Configuration& setup : setups)
    {
        SCOPED_TRACE(setup.name);
        const bool cabinetOff = std::any_of(setup.controls.begin(), setup.controls.end(),
                                            [](const auto& c) { return std::string(c.first) == "Cab Sw"; });
        const size_t delay = cabinetOff ? 762 : 825;
        const std::vector<float> a = render(*product, setup, input);
        const std::vector<float> b = render(*literal, setup, input);
        ASSERT_EQ(a.size(), b.size());
        const float scale = peak(b);
        ASSERT_GT(scale, 1e-3f);
        const size_t length = input.size();
        for (int32 c = 0; c < setup.channels; ++c)
            for (size_t t = settle - 100; t + delay < length; ++t)
            {
                const size_t at = static_cast<size_t>(c) * length + t;
                ASSERT_NEAR(a[at], b[at + delay], 1e-6f * scale) << "channel " << c << ", sample " << t;
            }
    }
}

// "Gain" redesigns the gain network, "Treble" the tone stack and "Cab"
// selects another cabinet; each is moved every block over a steady tone.
// The designs reach the stream partition by partition in both builds, so
// neither clicks; the product's largest step stays within the literal's.
TEST_F(LiteralEngineTest, KnobsSweptEveryBlockStepNoMoreThanInTheLiteralBuild)
{
    std::vector<float> tone(static_cast<size_t>(kRate));
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.25f * std::sin(2.0f * 3.14159265f * 330.0f * static_cast<float>(i) / static_cast<float>(kRate));
    for (const char* knob : {"Gain", "Treble", "Cab"})
    {
        SCOPED_TRACE(knob);
        const Configuration setup{knob, 2, 3, {{"Quality", 0.0}}};
        auto sweep = [knob](PluginInstance& instance, ParameterChanges& changes, int32 block) {
            const auto p = instance.findParameter(knob);
            ASSERT_TRUE(p.has_value());
            if (block >= 20)
                changes.add(p->id, 0, static_cast<double>(block % 37) / 36.0);
        };
        const std::vector<float> a = render(*product, setup, tone, sweep);
        const std::vector<float> b = render(*literal, setup, tone, sweep);
        // From the first move on, past the start-up of either build.
        const float stepProduct = largestStep(a, 2, 20 * kBlock);
        const float stepLiteral = largestStep(b, 2, 20 * kBlock + 825);
        EXPECT_GT(stepLiteral, 0.0f);
        EXPECT_LE(stepProduct, 1.1f * stepLiteral) << "product " << stepProduct << ", literal " << stepLiteral;
    }
}

// The fast engines the product ran on before its engines lost their delay
// compute what the literal ones do, in another order: every preset, with
// "Gain" and "Cab" moved a third and two thirds of the way through, within
// float rounding.
TEST_F(LiteralEngineTest, BlockDelayedBuildSoundsLikeTheLiteralOne)
{
    const std::vector<float> input = plucks(24000);
    for (const double quality : {0.0, 1.0})
    for (int32 preset = 0; preset < 9; ++preset)
    {
        SCOPED_TRACE("preset " + std::to_string(preset) + (quality == 0.0 ? ", Exact" : ", High"));
        const Configuration setup{"", 2, preset, {{"Quality", quality}}};
        auto moves = [](PluginInstance& instance, ParameterChanges& changes, int32 block) {
            const int32 blocks = 24000 / kBlock;
            if (block == blocks / 3)
                changes.add(instance.findParameter("Gain")->id, 17, 0.8);
            if (block == 2 * blocks / 3)
                changes.add(instance.findParameter("Cab")->id, 101, 0.3);
        };
        const std::vector<float> a = render(*blockDelayed, setup, input, moves);
        const std::vector<float> b = render(*literal, setup, input, moves);
        ASSERT_EQ(a.size(), b.size());
        const float scale = peak(b);
        ASSERT_GT(scale, 1e-3f);
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_NEAR(a[i], b[i], 1e-6f * scale) << "sample " << i;
    }
}
