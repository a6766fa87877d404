// Every control acts when it is turned: a value a host sets while the riff
// plays sounds, once the filters have handed over to their new designs,
// exactly like the project saved with it and opened again.
#include "host/Module.h"
#include "host/PluginInstance.h"
#include "host/ProcessBuffers.h"
#include "tools/render/GuitarRiff.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace zelvar::host;

namespace {

constexpr double kRate = 48000.0;
constexpr int32 kBlock = 256;
constexpr size_t kHandOver = 24000; // 0.5 s
constexpr size_t kLength = 3 * 48000;

struct Change
{
    ParamID id;
    ParamValue value;
};

// The riff through a fresh instance: from `state` when one is given, with
// `change` set in the first process call when one is given. Returns the
// outputs channel after channel and leaves the instance's state in `saved`.
std::vector<float> render(const Module& module, int32 channels, const std::vector<float>& riff,
                          const std::vector<uint8_t>* state, std::optional<Change> change,
                          std::vector<uint8_t>* saved = nullptr)
{
    PluginInstance instance(module);
    EXPECT_TRUE(instance.ok()) << instance.error();
    if (state)
    {
        EXPECT_EQ(instance.setState(*state), kResultOk);
    }
    ProcessConfig config;
    config.inputChannels = config.outputChannels = channels;
    config.maxBlock = kBlock;
    ProcessBuffers buffers(config);
    const SpeakerArrangement arrangement = channels == 1 ? SpeakerArr::kMono : SpeakerArr::kStereo;
    EXPECT_EQ(instance.setBusArrangements(arrangement, arrangement), kResultOk);
    EXPECT_EQ(instance.setupProcessing(kRate, kBlock), kResultOk);
    EXPECT_EQ(instance.activate(), kResultOk);
    if (change)
        buffers.inputChanges().add(change->id, 0, change->value);
    std::vector<std::vector<float>> out(static_cast<size_t>(channels));
    for (size_t done = 0; done < riff.size(); done += kBlock)
    {
        for (int32 i = 0; i < kBlock; ++i)
        {
            const size_t at = done + static_cast<size_t>(i);
            const float x = at < riff.size() ? riff[at] : 0.0f;
            buffers.input(0)[i] = x;
            // The right side another take: the same riff, later and softer.
            if (channels == 2)
                buffers.input(1)[i] = at >= 3000 && at - 3000 < riff.size() ? 0.7f * riff[at - 3000] : 0.0f;
        }
        EXPECT_EQ(buffers.process(instance.processor(), kBlock), kResultOk);
        for (int32 c = 0; c < channels; ++c)
            out[static_cast<size_t>(c)].insert(out[static_cast<size_t>(c)].end(), buffers.output(c),
                                               buffers.output(c) + kBlock);
    }
    instance.deactivate();
    if (saved)
    {
        EXPECT_EQ(instance.getState(*saved), kResultOk);
    }
    std::vector<float> all;
    for (const auto& channel : out)
        all.insert(all.end(), channel.begin(), channel.end());
    return all;
}

// A value other than the default: the last item of a list (the one before
// it when the default is the last), 80 % of a range (30 % when the default
// is near 80 %).
ParamValue otherValue(const ParameterDescription& p)
{
    if (p.stepCount > 0)
    {
        const ParamValue last = 1.0;
        return std::fabs(p.defaultNormalized - last) < 0.5 / p.stepCount
                   ? static_cast<ParamValue>(p.stepCount - 1) / p.stepCount
                   : last;
    }
    return std::fabs(p.defaultNormalized - 0.8) < 0.1 ? 0.3 : 0.8;
}

} // namespace

// Each host parameter a player can change, set while the riff plays (in the
// first process call, as a host's automation or a turned knob arrives),
// against the state saved afterwards and opened by a fresh instance: after
// the hand-over, the two sound the same within 1e-6 of full scale, on a
// mono and on a stereo bus. The list comes from the plug-in, so a control
// added later is held to this too.
TEST(ControlsActLive, ASetValueSoundsLikeTheReopenedProject)
{
    const Module module(ZELVAR_BUNDLE);
    ASSERT_TRUE(module.ok()) << module.error();
    std::vector<float> riff = zelvar::render::synthesizeGuitarRiff(static_cast<int>(kRate));
    riff.resize(kLength);

    std::vector<ParameterDescription> parameters;
    {
        PluginInstance probe(module);
        ASSERT_TRUE(probe.ok());
        for (const ParameterDescription& p : probe.parameters())
            if ((p.flags & (ParameterInfo::kIsReadOnly | ParameterInfo::kIsProgramChange)) == 0)
                parameters.push_back(p);
    }
    ASSERT_GE(parameters.size(), 54u);

    for (const int32 channels : {2, 1})
        for (const ParameterDescription& p : parameters)
        {
            const ParamValue value = otherValue(p);
            SCOPED_TRACE(p.title + " = " + std::to_string(value) + (channels == 1 ? ", mono" : ", stereo"));
            std::vector<uint8_t> state;
            const std::vector<float> live = render(module, channels, riff, nullptr, Change{p.id, value}, &state);
            const std::vector<float> reopened = render(module, channels, riff, &state, std::nullopt);
            ASSERT_EQ(live.size(), reopened.size());
            double largest = 0.0;
            size_t where = 0;
            for (int32 c = 0; c < channels; ++c)
                for (size_t i = kHandOver; i < kLength; ++i)
                {
                    const size_t at = static_cast<size_t>(c) * kLength + i;
                    const double difference = std::fabs(static_cast<double>(live[at]) - static_cast<double>(reopened[at]));
                    if (difference > largest)
                    {
                        largest = difference;
                        where = at;
                    }
                }
            EXPECT_LE(largest, 1e-6) << "at sample " << where % kLength << " of channel " << where / kLength;
        }
}
