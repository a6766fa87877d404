// The processor hosted in-process through the test host library, with the
// probe effect behind it.
#pragma once

#include "ProbeEffect.h"

#include "host/Module.h"
#include "host/PluginInstance.h"
#include "host/ProcessBuffers.h"

#include "pluginterfaces/vst/vstspeaker.h"

#include <gtest/gtest.h>

#include <memory>

// The plug-in's factory entry point; create() passes its address to Module, so the plug-in under
// test is reached through this symbol.
extern "C" Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory();

namespace probe_fixture {

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace zelvar::host;

// There is no id 7, because that position publishes no parameter, so the aux meter keeps its
// position id 8.
constexpr ParamID kGain = 0, kMode = 1, kSteps = 2, kFine = 3, kFreq = 4, kLevel = 5, kOutMeter = 6, kAuxMeter = 8;

class ProcessorTest : public ::testing::Test
{
protected:
    // ProbeEffect keeps its config and log in static members that outlive each test, so both are
    // reset here. A test changes the config after SetUp and before create() or start().
    void SetUp() override
    {
        ProbeEffect::config = ProbeConfig();
        ProbeEffect::log.clear();
    }

    // Creates and initializes the processor; the probe config must be set before.
    void create()
    {
        // Instances must go before the module that made them.
        buffers.reset();
        instance.reset();
        // The old module is destroyed only here, after buffers and instance are gone. That lets a
        // test call create() more than once.
        module = std::make_unique<Module>(&GetPluginFactory);
        // A failed ASSERT inside this void helper returns only from the helper, so the calling
        // test body keeps running.
        ASSERT_TRUE(module->ok()) << module->error();
        instance = std::make_unique<PluginInstance>(*module);
        ASSERT_TRUE(instance->ok()) << instance->error();
    }

    // The setup runs in this order: load and create, build buffers, set the arrangement,
    // setupProcessing at 48 kHz, then activate.
    void start(int32 channels = 2, int32 maxBlock = 64)
    {
        create();
        ProcessConfig config;
        // A generator (outputOnly) gets no input channels and skips the arrangement call below.
        config.inputChannels = ProbeEffect::config.outputOnly ? 0 : channels;
        config.outputChannels = channels;
        config.maxBlock = maxBlock;
        buffers = std::make_unique<ProcessBuffers>(config);
        if (!ProbeEffect::config.outputOnly)
        {
            // Only 1 selects mono; every other channel count is sent as stereo.
            const SpeakerArrangement arr = channels == 1 ? SpeakerArr::kMono : SpeakerArr::kStereo;
            ASSERT_EQ(instance->setBusArrangements(arr, arr), kResultOk);
        }
        ASSERT_EQ(instance->setupProcessing(48000.0, maxBlock), kResultOk);
        ASSERT_EQ(instance->activate(), kResultOk);
        // This clears what setup and activation logged, so tests see only the calls from their own
        // blocks.
        ProbeEffect::log.clear();
    }

    // This dereferences the static pointer the probe sets, so it is valid only after create().
    ProbeEffect& effect() { return *ProbeEffect::instance; }
    IAudioProcessor* processor() { return instance->processor(); }

    tresult run(int32 samples)
    {
        return buffers->process(processor(), samples);
    }

    // It returns -1 when the block wrote no queue for the id or the queue holds no point. A test
    // can then tell a meter that was never reported from one reported as 0.
    double meterValue(ParamID id)
    {
        double v = -1.0;
        ParamValueQueue* queue = buffers->outputChanges().find(id);
        if (!queue || !queue->lastValue(v))
            return -1.0;
        return v;
    }

    void TearDown() override
    {
        // Teardown follows the same order as create(): buffers, then instance, then module.
        buffers.reset();
        instance.reset();
        module.reset();
    }

    std::unique_ptr<Module> module;
    std::unique_ptr<PluginInstance> instance;
    std::unique_ptr<ProcessBuffers> buffers;
};

} // namespace probe_fixture
