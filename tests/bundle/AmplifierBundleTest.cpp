// The amplifier's routing as a host meets it: the Zelvar bundle loaded
// with dlopen, controls set through parameter changes.
#include "host/Module.h"
#include "host/PluginInstance.h"
#include "host/ProcessBuffers.h"

#include "pluginterfaces/vst/vstspeaker.h"
#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace zelvar::host;

namespace {

class AmplifierBundleTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { module = new Module(ZELVAR_BUNDLE); }
    static void TearDownTestSuite()
    {
        delete module;
        module = nullptr;
    }

    // Renders `frames` of input (the same on every channel) through a fresh
    // instance whose controls are first set by title to normalized values.
    std::vector<float> render(const std::vector<float>& input, int32 channels,
                              const std::vector<std::pair<const char*, double>>& settings, double rate = 48000.0)
    {
        EXPECT_TRUE(module->ok()) << module->error();
        PluginInstance instance(*module);
        EXPECT_TRUE(instance.ok());
        ProcessConfig config;
        config.inputChannels = channels;
        config.outputChannels = channels;
        config.maxBlock = 256;
        ProcessBuffers buffers(config);
        const SpeakerArrangement arr = channels == 1 ? SpeakerArr::kMono : SpeakerArr::kStereo;
        EXPECT_EQ(instance.setBusArrangements(arr, arr), kResultOk);
        EXPECT_EQ(instance.setupProcessing(rate, 256), kResultOk);
        EXPECT_EQ(instance.processor()->getLatencySamples(), 0u);
        EXPECT_EQ(instance.activate(), kResultOk);
        for (const auto& [title, value] : settings)
        {
            const auto p = instance.findParameter(title);
            EXPECT_TRUE(p.has_value()) << title;
            if (p)
                buffers.inputChanges().add(p->id, 0, value);
        }
        std::vector<float> out;
        for (size_t done = 0; done < input.size(); done += 256)
        {
            for (int32 c = 0; c < channels; ++c)
                for (size_t i = 0; i < 256; ++i)
                    buffers.input(c)[i] = done + i < input.size() ? input[done + i] : 0.0f;
            EXPECT_EQ(buffers.process(instance.processor(), 256), kResultOk);
            out.insert(out.end(), buffers.output(0), buffers.output(0) + 256);
        }
        instance.deactivate();
        return out;
    }

    static int32 firstDifference(const std::vector<float>& a, const std::vector<float>& b)
    {
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (a[i] != b[i])
                return static_cast<int32>(i);
        return -1;
    }

    static Module* module;
};

Module* AmplifierBundleTest::module = nullptr;

// The plug-in reports no latency, and adds none: an impulse is heard in its
// own sample ("Quality" "Exact"), with and without the cabinet, at every
// common rate, wherever it falls in the host's and the engines' blocks.
// "High" adds only its minimum-phase filters' delay: the onset comes a few
// samples later, under a quarter of a millisecond, and no latency is reported.
TEST_F(AmplifierBundleTest, AnImpulseIsHeardInItsOwnSample)
{
    for (const double quality : {0.0, 1.0})
    for (const double rate : {44100.0, 48000.0, 88200.0, 96000.0})
    for (const bool cabinetOff : {false, true})
    for (const size_t at : {size_t{0}, size_t{1000}, size_t{1777}})
    {
        SCOPED_TRACE(std::string(quality == 0.0 ? "Exact, " : "High, ") + std::to_string(rate) + " Hz, " +
                     (cabinetOff ? "Cab Sw ON" : "Cab Sw OFF") + ", impulse at " + std::to_string(at));
        std::vector<float> silence(2048, 0.0f), impulse(2048, 0.0f);
        impulse[at] = 0.5f;
        std::vector<std::pair<const char*, double>> settings = {{"Quality", quality}};
        if (cabinetOff)
            settings.emplace_back("Cab Sw", 1.0);
        const int32 heard = firstDifference(render(silence, 2, settings, rate), render(impulse, 2, settings, rate));
        if (quality == 0.0)
        {
            EXPECT_EQ(heard, static_cast<int32>(at));
        }
        else
        {
            EXPECT_GE(heard, static_cast<int32>(at));
            EXPECT_LE(heard, static_cast<int32>(at) + static_cast<int32>(0.25e-3 * rate));
        }
    }
}

// "Quality" is a host parameter of its own, outside the control range: a
// fresh instance starts at "High" and saves state version 2; a version-1
// state (every project saved before the choice) comes back as "Exact".
TEST_F(AmplifierBundleTest, QualityStartsHighAndOldStatesComeBackExact)
{
    PluginInstance instance(*module);
    ASSERT_TRUE(instance.ok());
    const auto quality = instance.findParameter("Quality");
    ASSERT_TRUE(quality.has_value());
    EXPECT_EQ(quality->id, 0x809u);
    EXPECT_EQ(instance.normalized(quality->id), 1.0);
    EXPECT_EQ(instance.valueToString(quality->id, 1.0), "High");
    EXPECT_EQ(instance.valueToString(quality->id, 0.0), "Exact");

    std::vector<uint8_t> state;
    ASSERT_EQ(instance.getState(state), kResultOk);
    ASSERT_GE(state.size(), 12u);
    EXPECT_EQ(state[0], 2);
    EXPECT_EQ(std::vector<uint8_t>(state.end() - 4, state.end()), (std::vector<uint8_t>{1, 0, 0, 0}));

    std::vector<uint8_t> old(state.begin(), state.end() - 4);
    old[0] = 1;
    ASSERT_EQ(instance.setState(old), kResultOk);
    ASSERT_EQ(instance.getState(state), kResultOk);
    EXPECT_EQ(std::vector<uint8_t>(state.end() - 4, state.end()), (std::vector<uint8_t>{0, 0, 0, 0}));
    MemoryStream stream(old.data(), static_cast<TSize>(old.size()));
    ASSERT_EQ(instance.controller()->setComponentState(&stream), kResultOk);
    EXPECT_EQ(instance.normalized(quality->id), 0.0);
}

TEST_F(AmplifierBundleTest, MonoRightOnAMonoBusIsSilent)
{
    std::vector<float> silence(3000, 0.0f), riff(3000, 0.0f);
    for (size_t i = 0; i < riff.size(); ++i)
        riff[i] = 0.3f * std::sin(0.04f * static_cast<float>(i));
    const std::vector<std::pair<const char*, double>> monoRight = {{"StereoMono", 1.0}, {"LeftRight", 1.0}};
    EXPECT_EQ(firstDifference(render(silence, 1, monoRight), render(riff, 1, monoRight)), -1);
    EXPECT_NE(firstDifference(render(silence, 1, {}), render(riff, 1, {})), -1);
}

TEST_F(AmplifierBundleTest, TiltAndTsFreqChangeNothing)
{
    std::vector<float> riff(4000, 0.0f);
    for (size_t i = 0; i < riff.size(); ++i)
        riff[i] = 0.3f * std::sin(0.02f * static_cast<float>(i));
    EXPECT_EQ(firstDifference(render(riff, 2, {}), render(riff, 2, {{"Tilt", 1.0}, {"TS Freq", 0.0}})), -1);
    EXPECT_NE(firstDifference(render(riff, 2, {}), render(riff, 2, {{"Treble", 1.0}})), -1);
}

} // namespace
