// The product against itself built on the literal streaming engines (the
// ZelvarLiteral bundle): every factory preset, with knobs moved while it
// plays, gives the same output to within float rounding.
#include "host/Module.h"
#include "host/PluginInstance.h"
#include "host/ProcessBuffers.h"

#include "pluginterfaces/vst/vstspeaker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace zelvar::host;

namespace {

constexpr int32 kBlock = 200; // not a multiple of the engines' blocks
constexpr int32 kFrames = 24000;

// Stereo output of one preset for a plucked-string-like input, with
// "Gain" and "Cab" moved a third and two thirds of the way through.
std::vector<float> render(Module& module, int32 preset)
{
    EXPECT_TRUE(module.ok()) << module.error();
    PluginInstance instance(module);
    ProcessConfig config;
    config.maxBlock = kBlock;
    ProcessBuffers buffers(config);
    const auto programs = instance.findParameter("Factory Presets");
    const auto gain = instance.findParameter("Gain");
    const auto cab = instance.findParameter("Cab");
    EXPECT_TRUE(programs && gain && cab);
    EXPECT_EQ(instance.setBusArrangements(SpeakerArr::kStereo, SpeakerArr::kStereo), kResultOk);
    EXPECT_EQ(instance.setupProcessing(48000.0, kBlock), kResultOk);
    EXPECT_EQ(instance.activate(), kResultOk);
    if (!programs || !gain || !cab)
        return {};
    buffers.inputChanges().add(programs->id, 0, preset / 8.0);

    std::mt19937 rng(3);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> out;
    for (int32 done = 0; done < kFrames; done += kBlock)
    {
        if (done / kBlock == kFrames / kBlock / 3)
            buffers.inputChanges().add(gain->id, 17, 0.8);
        if (done / kBlock == 2 * kFrames / kBlock / 3)
            buffers.inputChanges().add(cab->id, 101, 0.3);
        for (int32 i = 0; i < kBlock; ++i)
        {
            const float t = static_cast<float>((done + i) % 6000) / 48000.0f;
            const float x = 0.4f * std::exp(-8.0f * t) * std::sin(2.0f * 3.14159265f * 110.0f * t) + 0.01f * noise(rng);
            buffers.input(0)[i] = x;
            buffers.input(1)[i] = -x;
        }
        EXPECT_EQ(buffers.process(instance.processor(), kBlock), kResultOk);
        for (int32 c = 0; c < 2; ++c)
            out.insert(out.end(), buffers.output(c), buffers.output(c) + kBlock);
    }
    instance.deactivate();
    return out;
}

} // namespace

TEST(LiteralEngineTest, EveryPresetSoundsTheSameOnTheLiteralEngines)
{
    Module fast(ZELVAR_BUNDLE);
    Module literal(ZELVAR_LITERAL_BUNDLE);
    for (int32 preset = 0; preset < 9; ++preset)
    {
        SCOPED_TRACE("preset " + std::to_string(preset));
        const std::vector<float> a = render(fast, preset);
        const std::vector<float> b = render(literal, preset);
        ASSERT_EQ(a.size(), b.size());
        float peak = 0.0f;
        for (float v : b)
            peak = std::max(peak, std::fabs(v));
        ASSERT_GT(peak, 1e-3f);
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_NEAR(a[i], b[i], 1e-6f * peak) << "sample " << i;
    }
}
