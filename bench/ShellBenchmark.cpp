// The shell's cost: one second of stereo 48 kHz audio through the loaded
// pass-through bundle in 512-frame blocks, next to a plain copy of the
// same buffers measured in the same run.
#include "host/Module.h"
#include "host/PluginInstance.h"
#include "host/ProcessBuffers.h"

#include "pluginterfaces/vst/vstspeaker.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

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
    for (int32 c = 0; c < kChannels; ++c)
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

} // namespace

BENCHMARK_MAIN();
