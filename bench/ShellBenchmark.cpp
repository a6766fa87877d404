// One second of stereo 48 kHz audio in 512-frame blocks: a plain copy of
// the buffers (the baseline), the shell around the pass-through effect, and
// the amplifier with factory preset 3, alone, with a knob automated every
// block, and ringing out into silence.
#include "framework/DenormalGuard.h"
#include "host/Module.h"
#include "host/PluginInstance.h"
#include "host/ProcessBuffers.h"
#include "TestWav.h"

#include "pluginterfaces/vst/vstspeaker.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace zelvar::host;

namespace {

constexpr int32 kRate = 48000;
constexpr int32 kBlock = 512;
constexpr int32 kChannels = 2;

void fill(ProcessBuffers& buffers)
{
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
    for (int32 c = 0; c < buffers.inputChannels(); ++c)
        for (int32 i = 0; i < kBlock; ++i)
            buffers.input(c)[i] = dist(rng);
}

// Each iteration is one second of audio: "per_frame" is seconds per stereo
// frame (printed with an SI prefix, "n" for ns) and "x_realtime" is seconds
// of audio per second of processing.
void setCounters(benchmark::State& state)
{
    state.counters["per_frame"] = benchmark::Counter(
        kRate, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["x_realtime"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PlainCopy(benchmark::State& state)
{
    ProcessConfig config;
    config.maxBlock = kBlock;
    ProcessBuffers buffers(config);
    fill(buffers);
    for (auto _ : state)
    {
        for (int32 done = 0; done < kRate; done += kBlock)
        {
            const int32 n = std::min(kBlock, kRate - done);
            for (int32 c = 0; c < kChannels; ++c)
                std::memcpy(buffers.output(c), buffers.input(c), sizeof(float) * static_cast<size_t>(n));
            benchmark::ClobberMemory();
        }
    }
    setCounters(state);
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMicrosecond);

void BM_ShellPassThrough(benchmark::State& state)
{
    Module module(ZELVAR_PASSTHROUGH_BUNDLE);
    if (!module.ok())
    {
        state.SkipWithError(module.error().c_str());
        return;
    }
    PluginInstance instance(module);
    ProcessConfig config;
    config.maxBlock = kBlock;
    config.sampleRate = kRate;
    config.processMode = kRealtime;
    ProcessBuffers buffers(config);
    fill(buffers);
    if (!instance.ok() || instance.setBusArrangements(SpeakerArr::kStereo, SpeakerArr::kStereo) != kResultOk ||
        instance.setupProcessing(kRate, kBlock, kSample32, kRealtime) != kResultOk || instance.activate() != kResultOk)
    {
        state.SkipWithError("could not start the plug-in");
        return;
    }
    for (auto _ : state)
    {
        for (int32 done = 0; done < kRate; done += kBlock)
            buffers.process(instance.processor(), std::min(kBlock, kRate - done));
        benchmark::ClobberMemory();
    }
    setCounters(state);
}
BENCHMARK(BM_ShellPassThrough)->Unit(benchmark::kMicrosecond);

enum class Quality
{
    Exact,
    High
};

// The buses: mono in and out, mono in and stereo out, stereo.
struct Layout
{
    int32 inputs, outputs;
};
constexpr Layout kStereo{2, 2};

SpeakerArrangement arrangement(int32 channels)
{
    return channels == 1 ? SpeakerArr::kMono : SpeakerArr::kStereo;
}

// Factory preset 3 on a started instance, "Quality" set in the buffers'
// next block.
bool startPreset3(PluginInstance& instance, ProcessBuffers& buffers, Quality quality, Layout layout = kStereo)
{
    const auto programs = instance.findParameter("Factory Presets");
    const auto qualityParameter = instance.findParameter("Quality");
    if (!instance.ok() || !programs || !qualityParameter ||
        instance.setNormalized(programs->id, 3.0 / 8.0) != kResultOk ||
        instance.setBusArrangements(arrangement(layout.inputs), arrangement(layout.outputs)) != kResultOk ||
        instance.setupProcessing(kRate, kBlock, kSample32, kRealtime) != kResultOk || instance.activate() != kResultOk)
        return false;
    buffers.inputChanges().add(qualityParameter->id, 0, quality == Quality::High ? 1.0 : 0.0);
    return true;
}

ProcessConfig realtimeConfig(Layout layout = kStereo)
{
    ProcessConfig config;
    config.inputChannels = layout.inputs;
    config.outputChannels = layout.outputs;
    config.maxBlock = kBlock;
    config.sampleRate = kRate;
    config.processMode = kRealtime;
    return config;
}

// A stereo cabinet impulse of `frames` frames at 48 kHz as a WAV file's
// bytes: decaying noise, as a long room-and-cabinet response is.
std::string impulseWav(int32 frames)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<std::vector<float>> channels(2, std::vector<float>(static_cast<size_t>(frames)));
    for (auto& channel : channels)
        for (int32 i = 0; i < frames; ++i)
            channel[static_cast<size_t>(i)] =
                noise(rng) * std::exp(-6.0f * static_cast<float>(i) / static_cast<float>(frames));
    const std::vector<uint8_t> bytes = testwav::floatWav(channels, 48000);
    return std::string(bytes.begin(), bytes.end());
}

// The amplifier bundle with factory preset 3 at a "Quality", optionally with
// a knob moved every block: "Gain" (a gain-network redesign) or "Cab" (a new
// cabinet), or with a player's cabinet impulse of `userIrFrames` frames.
void runAmplifier(benchmark::State& state, const char* movedKnob, Quality quality = Quality::High,
                  const char* bundle = ZELVAR_BUNDLE, Layout layout = kStereo, int32 userIrFrames = 0)
{
    Module module(bundle);
    if (!module.ok())
    {
        state.SkipWithError(module.error().c_str());
        return;
    }
    PluginInstance instance(module);
    const auto knob = movedKnob ? instance.findParameter(movedKnob) : std::nullopt;
    ProcessBuffers buffers(realtimeConfig(layout));
    fill(buffers);
    if ((movedKnob && !knob) || !startPreset3(instance, buffers, quality, layout))
    {
        state.SkipWithError("could not start the amplifier");
        return;
    }
    if (userIrFrames > 0)
    {
        std::vector<std::pair<std::string, std::string>> answers;
        const auto userIr = instance.findParameter("User IR");
        if (!userIr || instance.notify("Zelvar.UserIr.Load", {{"data", impulseWav(userIrFrames)}, {"name", "ir.wav"}},
                                       {"error"}, answers) != kResultOk)
        {
            state.SkipWithError("could not load the impulse");
            return;
        }
        buffers.inputChanges().add(userIr->id, 0, 1.0);
        // Past the crossfade to it.
        for (int32 done = 0; done < kRate / 10; done += kBlock)
            buffers.process(instance.processor(), kBlock);
    }
    int64_t block = 0;
    for (auto _ : state)
    {
        for (int32 done = 0; done < kRate; done += kBlock, ++block)
        {
            if (knob)
                buffers.inputChanges().add(knob->id, 0, static_cast<double>(block % 12) / 11.0);
            buffers.process(instance.processor(), std::min(kBlock, kRate - done));
        }
        benchmark::ClobberMemory();
    }
    setCounters(state);
}

// "Quality" "High", the product's default, then "Exact".
void BM_AmplifierPreset3(benchmark::State& state)
{
    runAmplifier(state, nullptr);
}
BENCHMARK(BM_AmplifierPreset3)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_AmplifierPreset3Exact(benchmark::State& state)
{
    runAmplifier(state, nullptr, Quality::Exact);
}
BENCHMARK(BM_AmplifierPreset3Exact)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same on a mono track: mono in and out, and mono in with stereo out
// (the guitar into both sides). "per_frame" is per frame of the layout.
void BM_AmplifierPreset3MonoToMono(benchmark::State& state)
{
    runAmplifier(state, nullptr, Quality::High, ZELVAR_BUNDLE, Layout{1, 1});
}
BENCHMARK(BM_AmplifierPreset3MonoToMono)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_AmplifierPreset3MonoToMonoExact(benchmark::State& state)
{
    runAmplifier(state, nullptr, Quality::Exact, ZELVAR_BUNDLE, Layout{1, 1});
}
BENCHMARK(BM_AmplifierPreset3MonoToMonoExact)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_AmplifierPreset3MonoToStereo(benchmark::State& state)
{
    runAmplifier(state, nullptr, Quality::High, ZELVAR_BUNDLE, Layout{1, 2});
}
BENCHMARK(BM_AmplifierPreset3MonoToStereo)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_AmplifierPreset3MonoToStereoExact(benchmark::State& state)
{
    runAmplifier(state, nullptr, Quality::Exact, ZELVAR_BUNDLE, Layout{1, 2});
}
BENCHMARK(BM_AmplifierPreset3MonoToStereoExact)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same amplifier ("Exact") built on the block-delayed fast engines the
// product ran on before its engines lost their delay (825 samples of it),
// and on the literal streaming engines (block by bin), for comparison with
// the line above.
// With a player's cabinet in the bank's place: a stereo impulse of 2048
// frames, of 500 ms and of 10 s (at 48 kHz), beside BM_AmplifierPreset3.
void BM_AmplifierPreset3UserIr(benchmark::State& state)
{
    runAmplifier(state, nullptr, Quality::High, ZELVAR_BUNDLE, kStereo, static_cast<int32>(state.range(0)));
}
BENCHMARK(BM_AmplifierPreset3UserIr)->Arg(2048)->Arg(24000)->Arg(480000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// From the call that loads a 2 s stereo impulse file at 96 kHz (read,
// resampled to 48 kHz, level matched, engines built) to the first block
// that hears it.
void BM_UserIrLoadToHeard(benchmark::State& state)
{
    Module module(ZELVAR_BUNDLE);
    PluginInstance instance(module);
    ProcessBuffers buffers(realtimeConfig());
    if (!module.ok() || !startPreset3(instance, buffers, Quality::High))
    {
        state.SkipWithError("could not start the amplifier");
        return;
    }
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<std::vector<float>> channels(2, std::vector<float>(192000));
    for (auto& channel : channels)
        for (size_t i = 0; i < channel.size(); ++i)
            channel[i] = noise(rng) * std::exp(-5.0f * static_cast<float>(i) / 192000.0f);
    const std::vector<uint8_t> bytes = testwav::floatWav(channels, 96000);
    const std::string wav(bytes.begin(), bytes.end());
    const auto userIr = instance.findParameter("User IR");
    buffers.inputChanges().add(userIr->id, 0, 1.0);
    for (auto _ : state)
    {
        std::vector<std::pair<std::string, std::string>> answers;
        if (instance.notify("Zelvar.UserIr.Load", {{"data", wav}, {"name", "ir.wav"}}, {"error"}, answers) !=
            kResultOk)
        {
            state.SkipWithError("could not load the impulse");
            return;
        }
        buffers.process(instance.processor(), kBlock);
    }
}
BENCHMARK(BM_UserIrLoadToHeard)->Unit(benchmark::kMillisecond);

void BM_AmplifierPreset3BlockDelayedEngine(benchmark::State& state)
{
    runAmplifier(state, nullptr, Quality::Exact, ZELVAR_BLOCK_DELAYED_BUNDLE);
}
BENCHMARK(BM_AmplifierPreset3BlockDelayedEngine)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_AmplifierPreset3LiteralEngine(benchmark::State& state)
{
    runAmplifier(state, nullptr, Quality::Exact, ZELVAR_LITERAL_BUNDLE);
}
BENCHMARK(BM_AmplifierPreset3LiteralEngine)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_AmplifierPreset3GainEveryBlock(benchmark::State& state)
{
    runAmplifier(state, "Gain");
}
BENCHMARK(BM_AmplifierPreset3GainEveryBlock)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_AmplifierPreset3CabEveryBlock(benchmark::State& state)
{
    runAmplifier(state, "Cab");
}
BENCHMARK(BM_AmplifierPreset3CabEveryBlock)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A chord struck hard and left to ring out into 10 s of silence, on a
// thread without flush-to-zero, as a host's audio thread may be: the tails
// decaying through the filters and the anti-aliasing stages must not fall
// into denormal arithmetic. "per_frame" compares with steady playing
// (BM_AmplifierPreset3) in the same run.
void BM_AmplifierDecayIntoSilence(benchmark::State& state)
{
    constexpr int32 kNote = kRate / 4;
    constexpr int32 kTotal = kNote + 10 * kRate;
    Module module(ZELVAR_BUNDLE);
    PluginInstance instance(module);
    ProcessBuffers buffers(realtimeConfig());
    if (!module.ok() || !startPreset3(instance, buffers, Quality::High))
    {
        state.SkipWithError("could not start the amplifier");
        return;
    }
    std::vector<float> note(kNote);
    std::mt19937 rng(2);
    std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
    for (int32 i = 0; i < kNote; ++i)
        note[static_cast<size_t>(i)] = dist(rng) * std::exp(-12.0f * static_cast<float>(i) / kRate);
    const CDenormalGuard::Mode callers = CDenormalGuard::mode();
    CDenormalGuard::setMode(callers & ~CDenormalGuard::kFlushBits);
    for (auto _ : state)
    {
        for (int32 done = 0; done < kTotal; done += kBlock)
        {
            const int32 n = std::min(kBlock, kTotal - done);
            for (int32 c = 0; c < kChannels; ++c)
                for (int32 i = 0; i < n; ++i)
                    buffers.input(c)[i] = done + i < kNote ? note[static_cast<size_t>(done + i)] : 0.0f;
            buffers.process(instance.processor(), n);
        }
        benchmark::ClobberMemory();
    }
    CDenormalGuard::setMode(callers);
    state.counters["per_frame"] = benchmark::Counter(
        kTotal, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AmplifierDecayIntoSilence)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Heap taken by one more active amplifier (stereo, 48 kHz, 512-frame
// blocks): what a session with many instances pays per instance.
void BM_AmplifierMemoryPerInstance(benchmark::State& state)
{
    Module module(ZELVAR_BUNDLE);
    double bytes = 0.0;
    for (auto _ : state)
    {
        const struct mallinfo2 before = mallinfo2();
        auto instance = std::make_unique<PluginInstance>(module);
        if (!instance->ok() || instance->setBusArrangements(SpeakerArr::kStereo, SpeakerArr::kStereo) != kResultOk ||
            instance->setupProcessing(kRate, kBlock, kSample32, kRealtime) != kResultOk ||
            instance->activate() != kResultOk)
        {
            state.SkipWithError("could not start the amplifier");
            return;
        }
        const struct mallinfo2 after = mallinfo2();
        bytes = static_cast<double>((after.uordblks + after.hblkhd) - (before.uordblks + before.hblkhd));
        instance.reset();
    }
    state.counters["bytes_per_instance"] = bytes;
}
BENCHMARK(BM_AmplifierMemoryPerInstance)->Unit(benchmark::kMillisecond)->Iterations(3);

// The user-interface side of a program change and of a state restore on the
// amplifier while it is active (the audio thread applies them later).
void BM_AmplifierProgramChange(benchmark::State& state)
{
    Module module(ZELVAR_BUNDLE);
    PluginInstance instance(module);
    const auto programs = instance.findParameter("Factory Presets");
    if (!instance.ok() || !programs || instance.setupProcessing(kRate, kBlock) != kResultOk ||
        instance.activate() != kResultOk)
    {
        state.SkipWithError("could not start the amplifier");
        return;
    }
    int program = 0;
    for (auto _ : state)
        instance.setNormalized(programs->id, static_cast<double>(++program % 9) / 8.0);
}
BENCHMARK(BM_AmplifierProgramChange)->Unit(benchmark::kMicrosecond);

void BM_AmplifierStateRestore(benchmark::State& state)
{
    Module module(ZELVAR_BUNDLE);
    PluginInstance instance(module);
    std::vector<uint8_t> saved;
    if (!instance.ok() || instance.getState(saved) != kResultOk || instance.setupProcessing(kRate, kBlock) != kResultOk ||
        instance.activate() != kResultOk)
    {
        state.SkipWithError("could not start the amplifier");
        return;
    }
    for (auto _ : state)
        instance.setState(saved);
}
BENCHMARK(BM_AmplifierStateRestore)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
