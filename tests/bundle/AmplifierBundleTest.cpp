// The amplifier's routing as a host meets it: the Zelvar bundle loaded
// with dlopen, controls set through parameter changes.
#include "framework/DenormalGuard.h"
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
#include <thread>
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

    // Version 4: "Quality", then "User IR" off, no impulse and the panel's
    // size (1.0).
    std::vector<uint8_t> state;
    ASSERT_EQ(instance.getState(state), kResultOk);
    ASSERT_GE(state.size(), 28u);
    EXPECT_EQ(state[0], 4);
    EXPECT_EQ(std::vector<uint8_t>(state.end() - 20, state.end()),
              (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));

    std::vector<uint8_t> old(state.begin(), state.end() - 20);
    old[0] = 1;
    ASSERT_EQ(instance.setState(old), kResultOk);
    ASSERT_EQ(instance.getState(state), kResultOk);
    EXPECT_EQ(std::vector<uint8_t>(state.end() - 20, state.end() - 16), (std::vector<uint8_t>{0, 0, 0, 0}));
    MemoryStream stream(old.data(), static_cast<TSize>(old.size()));
    ASSERT_EQ(instance.controller()->setComponentState(&stream), kResultOk);
    EXPECT_EQ(instance.normalized(quality->id), 0.0);
}

// A host flushes changes in a call without audio (the transport stands, or
// it is about to save): the state saved next holds them, and a controller
// restored from that state shows them.
TEST_F(AmplifierBundleTest, ChangesOfABufferLessCallAreSavedAndReachTheController)
{
    PluginInstance instance(*module);
    ASSERT_TRUE(instance.ok());
    ASSERT_EQ(instance.setBusArrangements(SpeakerArr::kStereo, SpeakerArr::kStereo), kResultOk);
    ASSERT_EQ(instance.setupProcessing(48000.0, 256), kResultOk);
    ASSERT_EQ(instance.activate(), kResultOk);
    const auto bypass = instance.findParameter("Bypass");
    const auto gain = instance.findParameter("Gain");
    ASSERT_TRUE(bypass && gain);
    ASSERT_EQ(instance.normalized(bypass->id), 0.0);

    ProcessConfig config;
    ProcessBuffers buffers(config);
    buffers.inputChanges().add(bypass->id, 0, 1.0);
    buffers.inputChanges().add(gain->id, 0, 0.7);
    ProcessData& data = buffers.data();
    data.inputs = data.outputs = nullptr;
    data.numInputs = data.numOutputs = 0;
    ASSERT_EQ(buffers.process(instance.processor(), 0), kResultOk);
    instance.deactivate();

    std::vector<uint8_t> state;
    ASSERT_EQ(instance.getState(state), kResultOk);
    MemoryStream stream(state.data(), static_cast<TSize>(state.size()));
    ASSERT_EQ(instance.controller()->setComponentState(&stream), kResultOk);
    EXPECT_EQ(instance.normalized(bypass->id), 1.0);
    // (The state holds the value the effect got, which a whole step of
    // normalized values maps to.)
    EXPECT_EQ(static_cast<float>(instance.normalizedToPlain(gain->id, instance.normalized(gain->id))),
              static_cast<float>(instance.normalizedToPlain(gain->id, 0.7)));
}

// Created on one thread (a host's user interface), processed on another:
// neither thread's floating-point mode is left changed by the plug-in.
TEST_F(AmplifierBundleTest, NoThreadKeepsAChangedFloatingPointMode)
{
    using Mode = CDenormalGuard::Mode;
    const auto withoutFlush = [] { CDenormalGuard::setMode(CDenormalGuard::mode() & ~CDenormalGuard::kFlushBits); };
    std::unique_ptr<PluginInstance> instance;
    Mode creatorBefore = 1, creatorAfter = 0;
    std::thread([&] {
        withoutFlush();
        creatorBefore = CDenormalGuard::controls();
        instance = std::make_unique<PluginInstance>(*module);
        instance->setBusArrangements(SpeakerArr::kStereo, SpeakerArr::kStereo);
        instance->setupProcessing(48000.0, 256);
        instance->activate();
        creatorAfter = CDenormalGuard::controls();
    }).join();
    ASSERT_TRUE(instance->ok());
    EXPECT_EQ(creatorAfter, creatorBefore);

    std::vector<Mode> before, after;
    std::thread([&] {
        ProcessConfig config;
        config.maxBlock = 256;
        ProcessBuffers buffers(config);
        withoutFlush();
        for (int block = 0; block < 4; ++block)
        {
            buffers.input(0)[0] = buffers.input(1)[0] = 1e-39f; // a denormal
            before.push_back(CDenormalGuard::controls());
            EXPECT_EQ(buffers.process(instance->processor(), 256), kResultOk);
            after.push_back(CDenormalGuard::controls());
        }
    }).join();
    EXPECT_EQ(after, before);
    instance->deactivate();
}

// Hosts store plain values and convert them back on every load. The
// tapered controls ("Gain" and the others whose steps are equal musical
// intervals) must come back where they were, however often that happens,
// and so must a value typed in as the text the knob shows.
TEST_F(AmplifierBundleTest, TaperedValuesSurviveEveryRoundTrip)
{
    PluginInstance instance(*module);
    ASSERT_TRUE(instance.ok());
    const auto ulp = [](double v) {
        const float f = static_cast<float>(v);
        return static_cast<double>(std::nextafter(f, INFINITY)) - static_cast<double>(f);
    };
    std::vector<std::string> tapered;
    for (const auto& p : instance.parameters())
    {
        const auto toPlain = [&](double n) { return instance.normalizedToPlain(p.id, n); };
        const auto toNormalized = [&](double v) { return instance.plainToNormalized(p.id, v); };
        const double lo = toPlain(0.0), hi = toPlain(1.0);
        if (p.stepCount != 0 || !(hi > lo) || std::fabs(toPlain(0.5) - 0.5 * (lo + hi)) < 1e-3 * (hi - lo))
            continue;
        tapered.push_back(p.title);
        SCOPED_TRACE(p.title);
        double worstPlain = 0.0, worstNormalized = 0.0, worstFirstTrip = 0.0, worstTyped = 0.0;
        int32 unstableTexts = 0;
        for (int32 i = 0; i < 1000; ++i)
        {
            // From a normalized value (automation), and from a plain value
            // anywhere in the range (a host's own store, or the user's).
            const double n0 = i / 999.0;
            const double typed = lo * std::pow(hi / lo, i / 999.0);
            for (const bool fromPlain : {false, true})
            {
                const double p0 = fromPlain ? toPlain(toNormalized(typed)) : toPlain(n0);
                if (fromPlain)
                    worstTyped = std::max(worstTyped, std::fabs(p0 - typed) / typed);
                const double n1 = toNormalized(p0);
                worstFirstTrip = std::max(worstFirstTrip, std::fabs(toPlain(n1) - p0) / ulp(p0));
                double n = n1;
                for (int32 trip = 0; trip < 100; ++trip)
                {
                    const double plain = toPlain(n);
                    n = toNormalized(plain);
                    worstPlain = std::max(worstPlain, std::fabs(plain - p0) / ulp(p0));
                    worstNormalized = std::max(worstNormalized, std::fabs(n - n1) / std::max(ulp(n1), 1e-45));
                }
            }
            const std::string text = instance.valueToString(p.id, n0).value_or("?");
            const auto back = instance.stringToValue(p.id, text);
            if (!back || instance.valueToString(p.id, *back).value_or("") != text)
                ++unstableTexts;
        }
        EXPECT_LE(worstFirstTrip, 1.0);
        EXPECT_LE(worstPlain, 1.0);
        EXPECT_LE(worstNormalized, 1.0);
        // Plain values between the taper's steps land on the nearest step.
        EXPECT_LE(worstTyped, 2e-5);
        EXPECT_EQ(unstableTexts, 0);
    }
    EXPECT_EQ(tapered, (std::vector<std::string>{"Gain", "Volume", "TS Freq", "Trim", "SlopeShift"}));
}

// A host that stores plain values reads a control (a default need not lie
// on one of the taper's steps, so it reads as the nearest step) and sets that
// back on reload: the sound must not move.
TEST_F(AmplifierBundleTest, SettingBackWhatAHostReadChangesNothing)
{
    std::vector<float> riff(6000);
    for (size_t i = 0; i < riff.size(); ++i)
        riff[i] = static_cast<float>(0.25 * std::sin(0.0571 * static_cast<double>(i)));
    const std::vector<float> untouched = render(riff, 2, {});
    PluginInstance fresh(*module);
    ASSERT_TRUE(fresh.ok());
    for (const char* title : {"Gain", "Volume", "TS Freq", "Trim", "SlopeShift"})
    {
        const auto p = fresh.findParameter(title);
        ASSERT_TRUE(p.has_value()) << title;
        EXPECT_EQ(firstDifference(untouched, render(riff, 2, {{title, fresh.normalized(p->id)}})), -1) << title;
    }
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

// A mono track into the stereo amplifier, as hosts ask for it first: the
// guitar feeds both chains, so the two cabinets, "Width" and the source
// switches work, and the output is, bit for bit, that of a stereo track
// with the guitar on both sides. A state saved on one layout sounds the
// same on the other. Layouts the plug-in cannot take are refused, and the
// one in force stays and plays.
TEST_F(AmplifierBundleTest, AMonoTrackIntoStereoSoundsLikeStereoWithTheGuitarOnBothSides)
{
    std::vector<float> riff(24 * 256, 0.0f);
    for (size_t i = 0; i < riff.size(); ++i)
        riff[i] = 0.3f * std::sin(0.02f * static_cast<float>(i)) * std::exp(-0.0004f * static_cast<float>(i % 3000));
    // Both outputs of an instance with `inputs` channels in and two out,
    // started from `state` (or preset 3 with a wide mix, saved to `saved`).
    auto render = [&](int32 inputs, const std::vector<uint8_t>* state, std::vector<uint8_t>* saved) {
        PluginInstance instance(*module);
        EXPECT_TRUE(instance.ok());
        if (state)
        {
            EXPECT_EQ(instance.setState(*state), kResultOk);
        }
        ProcessConfig config;
        config.inputChannels = inputs;
        config.outputChannels = 2;
        config.maxBlock = 256;
        ProcessBuffers buffers(config);
        EXPECT_EQ(instance.setBusArrangements(inputs == 1 ? SpeakerArr::kMono : SpeakerArr::kStereo,
                                              SpeakerArr::kStereo),
                  kResultOk);
        // What the plug-in cannot take leaves the layout as it was.
        SpeakerArrangement three = SpeakerArr::k30Cine, stereo = SpeakerArr::kStereo;
        EXPECT_EQ(instance.processor()->setBusArrangements(&three, 1, &stereo, 1), kResultFalse);
        EXPECT_EQ(instance.processor()->setBusArrangements(nullptr, 0, &stereo, 1), kResultFalse);
        SpeakerArrangement in = 0, out = 0;
        EXPECT_EQ(instance.processor()->getBusArrangement(kInput, 0, in), kResultTrue);
        EXPECT_EQ(instance.processor()->getBusArrangement(kOutput, 0, out), kResultTrue);
        EXPECT_EQ(in, inputs == 1 ? SpeakerArr::kMono : SpeakerArr::kStereo);
        EXPECT_EQ(out, SpeakerArr::kStereo);
        EXPECT_EQ(instance.setupProcessing(48000.0, 256), kResultOk);
        EXPECT_EQ(instance.activate(), kResultOk);
        if (!state)
        {
            buffers.inputChanges().add(instance.findParameter("Factory Presets")->id, 0, 3.0 / 8.0);
            buffers.inputChanges().add(instance.findParameter("Width")->id, 0, 0.3);
            buffers.inputChanges().add(instance.findParameter("Cab Vol R")->id, 0, 0.6);
        }
        std::vector<float> out0, out1;
        for (size_t done = 0; done < riff.size(); done += 256)
        {
            for (int32 c = 0; c < inputs; ++c)
                std::copy(riff.begin() + static_cast<long>(done), riff.begin() + static_cast<long>(done + 256),
                          buffers.input(c));
            EXPECT_EQ(buffers.process(instance.processor(), 256), kResultOk);
            out0.insert(out0.end(), buffers.output(0), buffers.output(0) + 256);
            out1.insert(out1.end(), buffers.output(1), buffers.output(1) + 256);
        }
        instance.deactivate();
        if (saved)
        {
            EXPECT_EQ(instance.getState(*saved), kResultOk);
        }
        out0.insert(out0.end(), out1.begin(), out1.end());
        return out0;
    };
    std::vector<uint8_t> monoState, stereoState;
    const std::vector<float> mono = render(1, nullptr, &monoState);
    const std::vector<float> stereo = render(2, nullptr, &stereoState);
    EXPECT_EQ(firstDifference(mono, stereo), -1);
    // The two sides differ ("Width", "Cab Vol R"): both chains run.
    const auto half = mono.begin() + static_cast<long>(riff.size());
    EXPECT_NE(std::vector<float>(mono.begin(), half), std::vector<float>(half, mono.end()));
    EXPECT_EQ(firstDifference(render(2, &monoState, nullptr), render(1, &stereoState, nullptr)), -1);
    EXPECT_EQ(firstDifference(render(1, &monoState, nullptr), mono), -1);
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
