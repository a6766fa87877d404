// The shell as a host meets it: the pass-through bundle loaded with dlopen
// and driven only through its exported entry points and VST 3 interfaces.
#include "AllocationCounter.h"

#include "host/Module.h"
#include "host/PluginInstance.h"
#include "host/ProcessBuffers.h"

#include "public.sdk/source/common/memorystream.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace zelvar::host;

namespace {

const char* bundlePath()
{
    // Every test in this suite loads this one bundle, whose path the build supplies as
    // ZELVAR_PASSTHROUGH_BUNDLE.
    return ZELVAR_PASSTHROUGH_BUNDLE;
}

// The suite shares one Module, loaded once before the first test and freed after the last, while
// each test builds its own instance and buffers through start().
class BundleTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        module = new Module(bundlePath());
        // The module's error text is streamed so that a failed load reports its reason.
        ASSERT_TRUE(module->ok()) << module->error();
    }
    static void TearDownTestSuite()
    {
        // Runs after every test's fixture has been destroyed, so no PluginInstance made from the
        // module outlives it.
        delete module;
        module = nullptr;
    }

    // Makes a fresh instance and matching buffers with equal input and output channel counts (1
    // gives mono, anything else stereo), then sets the buses, sets up processing and activates, in
    // that order.
    void start(int32 channels, int32 maxBlock = 512)
    {
        instance = std::make_unique<PluginInstance>(*module);
        ASSERT_TRUE(instance->ok()) << instance->error();
        ProcessConfig config;
        config.inputChannels = channels;
        config.outputChannels = channels;
        config.maxBlock = maxBlock;
        buffers = std::make_unique<ProcessBuffers>(config);
        const SpeakerArrangement arr = channels == 1 ? SpeakerArr::kMono : SpeakerArr::kStereo;
        ASSERT_EQ(instance->setBusArrangements(arr, arr), kResultOk);
        // The same maxBlock sizes the buffers, so a test must never process more samples per call
        // than it passed here.
        ASSERT_EQ(instance->setupProcessing(48000.0, maxBlock), kResultOk);
        ASSERT_EQ(instance->activate(), kResultOk);
    }

    // Looks a parameter up by its title; a missing title is a non-fatal failure, and 0xFFFFFFFF is
    // returned so the test can carry on.
    ParamID id(const char* title)
    {
        auto p = instance->findParameter(title);
        EXPECT_TRUE(p.has_value()) << title;
        return p ? p->id : 0xFFFFFFFF;
    }

    void fillNoise(int32 channels, int32 samples, unsigned seed)
    {
        // A fixed seed gives the same uniform samples in [-1, 1) on every run.
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
        for (int32 c = 0; c < channels; ++c)
            for (int32 i = 0; i < samples; ++i)
                buffers->input(c)[i] = dist(rng);
    }

    static Module* module;
    std::unique_ptr<PluginInstance> instance;
    std::unique_ptr<ProcessBuffers> buffers;
};

Module* BundleTest::module = nullptr;

TEST_F(BundleTest, FactoryDescribesTheOneClass)
{
    IPluginFactory* factory = module->factory();
    PFactoryInfo info{};
    ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "Orvessa");
    // The test expects this name-and-version text in the email field.
    EXPECT_STREQ(info.email, "Zelvar 0.0.3.0");
    EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);
    EXPECT_GT(std::strlen(info.url), 0u);

    const auto classes = module->classes();
    ASSERT_EQ(classes.size(), 1u);
    const ClassInfo& c = classes[0];
    EXPECT_EQ(c.name, "ZelvarV0030");
    EXPECT_EQ(c.category, "Audio Module Class");
    EXPECT_EQ(c.subCategories, "FX|Distortion");
    EXPECT_EQ(c.version, "0.0.3.0");
    EXPECT_EQ(c.sdkVersion, "VST 3.6.6");
    EXPECT_EQ(c.vendor, "");
    EXPECT_EQ(c.cardinality, PClassInfo::kManyInstances);
    EXPECT_EQ(c.classFlags, 0u);

    // The unicode description carries the same texts.
    IPluginFactory3* factory3 = nullptr;
    // A successful query adds a reference, which the release at the end of this test gives back.
    ASSERT_EQ(factory->queryInterface(IPluginFactory3::iid, reinterpret_cast<void**>(&factory3)), kResultOk);
    PClassInfoW wide{};
    ASSERT_EQ(factory3->getClassInfoUnicode(0, &wide), kResultOk);
    EXPECT_EQ(wide.name[0], u'Z');
    EXPECT_STREQ(wide.subCategories, "FX|Distortion");
    // The factory describes a single class, so index 1 and a negative index must both be refused.
    EXPECT_NE(factory3->getClassInfoUnicode(1, &wide), kResultOk);
    EXPECT_NE(factory3->getClassInfoUnicode(-1, &wide), kResultOk);
    factory3->release();
}

TEST_F(BundleTest, GetPluginFactoryReturnsTheSameFactoryWithOneMoreReference)
{
    using GetFactory = IPluginFactory*(PLUGIN_API*)();
    auto get = reinterpret_cast<GetFactory>(module->symbol("GetPluginFactory"));
    ASSERT_NE(get, nullptr);
    IPluginFactory* first = get();
    // addRef returns the new count, so before is the count held after the first get(). For
    // example, if first holds 2, addRef returns 3, before becomes 2, and the release brings the
    // count back to 2.
    const uint32 before = first->addRef() - 1;
    first->release();
    IPluginFactory* second = get();
    EXPECT_EQ(second, first);
    // The second get() adds one reference and addRef adds another: 2 + 1 + 1 = 4 in the example.
    // The three releases below give back, in order, this addRef, the second get() and the first.
    EXPECT_EQ(second->addRef(), before + 1 + 1);
    second->release();
    second->release();
    first->release();
}

TEST_F(BundleTest, InitAndExitCallsAlwaysSucceed)
{
    using BoolCall = bool (*)();
    auto init = reinterpret_cast<BoolCall>(module->symbol("InitDll"));
    auto exit = reinterpret_cast<BoolCall>(module->symbol("ExitDll"));
    ASSERT_NE(init, nullptr);
    ASSERT_NE(exit, nullptr);
    // Each round calls ExitDll twice; the extra, unbalanced call must also return true.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(init());
        EXPECT_TRUE(exit());
        EXPECT_TRUE(exit());
    }
    EXPECT_NE(module->symbol("VSTPluginMain"), nullptr); // the VST 2 entry
    EXPECT_EQ(module->symbol("createEffect"), nullptr); // internals stay hidden
}

TEST_F(BundleTest, PassesAudioThroughUnchangedInMonoAndStereo)
{
    for (int32 channels : {1, 2})
    {
        // Each channel count gets its own instance; the reset at the end of the loop destroys it
        // before the next start().
        start(channels, 256);
        for (int block = 0; block < 4; ++block)
        {
            // The seed differs for every block and channel count, for example block 3 in stereo
            // gives 23.
            fillNoise(channels, 256, static_cast<unsigned>(block + 10 * channels));
            ASSERT_EQ(buffers->process(instance->processor(), 256), kResultOk);
            // memcmp demands a bit-identical copy, not merely a close one.
            for (int32 c = 0; c < channels; ++c)
                ASSERT_EQ(std::memcmp(buffers->input(c), buffers->output(c), 256 * sizeof(float)), 0)
                    << "channels " << channels << " block " << block;
        }
        instance.reset();
    }
}

TEST_F(BundleTest, ParametersShowTheirTextsThroughTheHostInterface)
{
    start(2);
    const ParamID peak = id("Peak Out");
    // This is consistent with 20·log10(0.5) = -6.0206, shown to three decimals.
    EXPECT_EQ(instance->valueToString(peak, 0.5).value_or(""), "-6.021");
    EXPECT_EQ(instance->valueToString(peak, 0.00005).value_or(""), "-\xE2\x88\x9E");
    const ParamID hold = id("Meter Hold");
    EXPECT_EQ(instance->valueToString(hold, 0.5).value_or(""), "17493.9");
    EXPECT_NEAR(instance->normalizedToPlain(hold, 0.0), 20.0, 1e-9);
    const ParamID smoothing = id("Meter Smoothing");
    EXPECT_EQ(instance->valueToString(smoothing, 0.5).value_or(""), "0.071");
    // The plain value 0.070707 is shown rounded to three decimals as "0.071".
    EXPECT_NEAR(instance->normalizedToPlain(smoothing, 0.5), 0.070707, 2e-6);
    EXPECT_EQ(instance->valueToString(id("Mute"), 1.0).value_or(""), "ON");
    EXPECT_EQ(instance->valueToString(id("Invert"), 0.0).value_or(""), "OFF"); // from "SWITCH_OFF"
    EXPECT_EQ(instance->valueToString(id("Invert"), 1.0).value_or(""), "ON");
    EXPECT_EQ(instance->valueToString(id("Delay"), 0.5).value_or(""), "32"); // integers show no decimals
    EXPECT_EQ(instance->valueToString(id("Level"), 0.5).value_or(""), "0.0");
    // The texts fit a linear range from -24 to +24 dB: 0.5 reads "0.0", and 12 dB maps to (12 +
    // 24) / 48 = 0.75.
    EXPECT_NEAR(instance->stringToValue(id("Level"), "12").value_or(-1), 0.75, 1e-9);

    EXPECT_TRUE(instance->findParameter("Reset Meters").has_value());
    EXPECT_FALSE(instance->findParameter("B2").has_value());
    EXPECT_TRUE(instance->findParameter("Tap").has_value());
    // No listed parameter may carry the ID 0x8001.
    for (const auto& p : instance->parameters())
        EXPECT_NE(p.id, 0x8001u) << "the empty second button label must leave its parameter out";
}

TEST_F(BundleTest, BypassCopiesTheInputAndZeroesTheMeters)
{
    start(2, 128);
    const ParamID level = id("Level");
    const ParamID peak = id("Peak Out");
    fillNoise(2, 128, 3);
    buffers->inputChanges().add(level, 0, 1.0); // +24 dB, were it not bypassed
    // This change on 0x808 is the one that must turn the block into an exact copy of the input.
    buffers->inputChanges().add(0x808, 0, 1.0);
    ASSERT_EQ(buffers->process(instance->processor(), 128), kResultOk);
    for (int32 c = 0; c < 2; ++c)
        EXPECT_EQ(std::memcmp(buffers->input(c), buffers->output(c), 128 * sizeof(float)), 0);
    double v = -1;
    // The peak reaches the host as an output parameter change, so the queue must exist before its
    // last value is read.
    ASSERT_NE(buffers->outputChanges().find(peak), nullptr);
    ASSERT_TRUE(buffers->outputChanges().find(peak)->lastValue(v));
    EXPECT_EQ(v, 0.0);

    // Un-bypassed, the meter reads the block's level.
    buffers->inputChanges().add(0x808, 0, 0.0);
    buffers->inputChanges().add(level, 0, 0.5);
    for (int i = 0; i < 128; ++i)
        buffers->input(0)[i] = buffers->input(1)[i] = (i == 40) ? 0.5f : 0.0f;
    ASSERT_EQ(buffers->process(instance->processor(), 128), kResultOk);
    ASSERT_TRUE(buffers->outputChanges().find(peak)->lastValue(v));
    EXPECT_NEAR(v, 0.5, 1e-6);
}

TEST_F(BundleTest, HostileValuesNeverPoisonTheAudio)
{
    start(2, 64);
    auto& changes = buffers->inputChanges();
    // The values sent are a NaN, a huge value and a negative one, all outside [0, 1], followed by
    // two IDs that belong to no listed parameter.
    changes.add(id("Level"), 0, std::nan(""));
    changes.add(id("Delay"), 0, 1e300);
    changes.add(id("Mute"), 0, -5.0);
    changes.add(0xDEADBEEF, 0, 0.5);
    changes.add(0x70727374, 0, 0.5);
    fillNoise(2, 64, 9);
    ASSERT_EQ(buffers->process(instance->processor(), 64), kResultOk);
    for (int32 c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            ASSERT_TRUE(std::isfinite(buffers->output(c)[i]));
    // Garbage arrangements are refused without touching the current one.
    EXPECT_EQ(instance->processor()->setBusArrangements(nullptr, 1, nullptr, 1), kResultFalse);
    EXPECT_EQ(instance->processor()->setBusArrangements(nullptr, 5, nullptr, 0), kResultFalse);
    SpeakerArrangement current = 0;
    ASSERT_EQ(instance->processor()->getBusArrangement(kOutput, 0, current), kResultTrue);
    EXPECT_EQ(current, SpeakerArr::kStereo);
}

TEST_F(BundleTest, ARestoredStateSoundsTheSame)
{
    // The first instance is set up through automation (mid-glide of the
    // smoothed Level when it saves) and saves its state.
    start(2, 512);
    // On the -24 to +24 dB range, 0.625 · 48 - 24 = 6 dB.
    buffers->inputChanges().add(id("Level"), 0, 0.625); // +6 dB
    // Delay 0.5 shows "32", so 10/64 selects 10 on its scale.
    buffers->inputChanges().add(id("Delay"), 0, 10.0 / 64.0);
    buffers->inputChanges().add(id("Invert"), 0, 1.0);
    buffers->inputChanges().add(id("Balance"), 0, 0.8);
    ASSERT_EQ(buffers->process(instance->processor(), 512), kResultOk);
    std::vector<uint8_t> saved;
    ASSERT_EQ(instance->getState(saved), kResultOk);
    // Moving both out keeps the first instance and its buffers alive, because start() overwrites
    // the fixture's members.
    auto first = std::move(instance);
    auto firstBuffers = std::move(buffers);

    start(2, 512);
    ASSERT_EQ(instance->setState(saved), kResultOk);
    // setState reaches only the processor, so the controller still shows the default "OFF" until
    // it is handed the same state.
    EXPECT_EQ(instance->valueToString(id("Invert"), instance->normalized(id("Invert"))).value_or(""), "OFF");
    ASSERT_EQ(instance->controller()->setComponentState(nullptr), kResultFalse);
    {
        std::vector<uint8_t> copy = saved;
        Steinberg::MemoryStream stream(copy.data(), static_cast<Steinberg::TSize>(copy.size()));
        // The stream reads from a copy, which leaves saved as it was.
        ASSERT_EQ(instance->controller()->setComponentState(&stream), kResultOk);
    }
    EXPECT_EQ(instance->valueToString(id("Invert"), instance->normalized(id("Invert"))).value_or(""), "ON");

    // Both play the same audio; once the smoothing has settled and the delay
    // lines hold the same history, the outputs agree sample for sample.
    for (int block = 0; block < 100; ++block)
    {
        fillNoise(2, 512, static_cast<unsigned>(block));
        for (int32 c = 0; c < 2; ++c)
            std::memcpy(firstBuffers->input(c), buffers->input(c), 512 * sizeof(float));
        ASSERT_EQ(firstBuffers->process(first->processor(), 512), kResultOk);
        ASSERT_EQ(buffers->process(instance->processor(), 512), kResultOk);
        // The first 95 blocks let the Level glide settle and fill both delay lines with the same
        // history; only the last 5 blocks are compared.
        if (block < 95)
            continue;

        for (int32 c = 0; c < 2; ++c)
            ASSERT_EQ(std::memcmp(firstBuffers->output(c), buffers->output(c), 512 * sizeof(float)), 0)
                << "block " << block << " channel " << c;
    }
    // Without this check, an instance that ignored every setting would pass the comparison.
    EXPECT_NE(buffers->output(0)[100], buffers->input(0)[100]); // the settings do act
    // The buffers go first, then the instance they were used with.
    firstBuffers.reset();
    first.reset();
}

TEST_F(BundleTest, ProcessingNeitherAllocatesNorLocks)
{
    // The test is skipped rather than passed on zero counts that could not have been seen.
    if (!alloccount::countsAllocations())
        GTEST_SKIP() << "this build cannot see the plug-in's allocations";
    start(2, 512);
    const ParamID level = id("Level");
    const ParamID mute = id("Mute");
    // Warm up: the first blocks may touch lazily initialised host state.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(buffers->process(instance->processor(), 512), kResultOk);

    alloccount::Counts counts;
    {
        alloccount::Scope scope;
        for (int block = 0; block < 64; ++block)
        {
            // Every block carries changes, including an unknown ID 0x800, a single block with
            // 0x808 set and a note-on at sample offset 0 to 63. The counted path therefore
            // includes parameter and event handling.
            buffers->inputChanges().add(level, 0, 0.25 + 0.005 * block);
            buffers->inputChanges().add(mute, 0, block % 2 ? 1.0 : 0.0);
            buffers->inputChanges().add(0x800, 0, 0.5);
            buffers->inputChanges().add(0x808, 0, block == 30 ? 1.0 : 0.0);
            buffers->inputEvents().addNoteOn(block % 512, 0, 60, 0.8f);
            buffers->process(instance->processor(), 512);
        }
        // The counts are read while the scope is still open.
        counts = scope.counts();
    }
    EXPECT_EQ(counts.allocations, 0);
    // Locks are checked only when this build can count them.
    if (alloccount::countsLocks())
    {
        EXPECT_EQ(counts.locks, 0);
    }

    // The counter sees allocations made inside the plug-in: creating an
    // instance there allocates.
    alloccount::Scope scope;
    PluginInstance another(*module);
    ASSERT_TRUE(another.ok());
    // Creating an instance inside the counted scope must register allocations; otherwise the zero
    // above would prove nothing.
    EXPECT_GE(scope.counts().allocations, 10);
}

} // namespace
