// The cost of taking a player's impulse response in: a 2 s, 96 kHz, 24-bit
// stereo WAV read, resampled to 48 kHz and level-matched, whole and step by
// step, beside the plain read of the file's bytes (the baseline: what the
// disk and the cache cost before any decoding) in the same run. All of it
// runs on a worker thread; the figures say how long a player waits.
//   userir_bench --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
#include "userir/BandPower.h"
#include "userir/ImpulseFile.h"
#include "userir/ImpulsePreparation.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace zelvar::userir;

namespace {

constexpr int kFileRate = 96000;
constexpr int kFrames = 2 * kFileRate;
constexpr double kHostRate = 48000.0;
constexpr double kReference = 0.37;

// The response file, written once per run and removed at exit.
class ResponseFile
{
public:
    ResponseFile() : m_path(fs::temp_directory_path() / ("zelvar-userir-bench-" + std::to_string(::getpid()) + ".wav"))
    {
        SF_INFO info{};
        info.samplerate = kFileRate;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
        SNDFILE* file = sf_open(m_path.c_str(), SFM_WRITE, &info);
        std::vector<float> frames(2 * static_cast<size_t>(kFrames));
        uint32_t noise = 1;
        for (int i = 0; i < kFrames; ++i)
        {
            const double decay = std::pow(0.001, static_cast<double>(i) / kFrames);
            for (int c = 0; c < 2; ++c)
            {
                noise = noise * 1664525u + 1013904223u;
                frames[2 * static_cast<size_t>(i) + static_cast<size_t>(c)] =
                    static_cast<float>(0.4 * decay * (static_cast<double>(noise) / 4294967296.0 - 0.5));
            }
        }
        sf_writef_float(file, frames.data(), kFrames);
        sf_close(file);
    }
    ~ResponseFile() { std::remove(m_path.c_str()); }

    std::string path() const { return m_path.string(); }

private:
    fs::path m_path;
};

const ResponseFile& responseFile()
{
    static const ResponseFile file;
    return file;
}

ImpulseFile loaded()
{
    ImpulseFile file;
    std::string error;
    readImpulseFile(responseFile().path(), file, error);
    return file;
}

void describe(benchmark::State& state)
{
    state.SetLabel("2 s, 96 kHz, 24-bit stereo");
}

// The baseline: the file's bytes into memory.
void BM_UserIrFileBytes(benchmark::State& state)
{
    const std::string path = responseFile().path();
    for (auto _ : state)
    {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        std::vector<char> bytes(static_cast<size_t>(in.tellg()));
        in.seekg(0);
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        benchmark::DoNotOptimize(bytes.data());
    }
    describe(state);
}
BENCHMARK(BM_UserIrFileBytes)->Unit(benchmark::kMillisecond);

void BM_UserIrRead(benchmark::State& state)
{
    const std::string path = responseFile().path();
    for (auto _ : state)
    {
        ImpulseFile file;
        std::string error;
        if (!readImpulseFile(path, file, error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(file.channels.data());
    }
    describe(state);
}
BENCHMARK(BM_UserIrRead)->Unit(benchmark::kMillisecond);

// Resampling and level from the loaded response: to 48 and 44.1 kHz
// (libsamplerate's best sinc converter, both sides in one pass), and at
// the file's own rate (a copy and the level only).
void BM_UserIrPrepare(benchmark::State& state)
{
    const ImpulseFile file = loaded();
    const auto rate = static_cast<double>(state.range(0));
    for (auto _ : state)
    {
        PreparedImpulse prepared;
        std::string error;
        if (!prepareImpulse(file, rate, kReference, prepared, error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(prepared.channels.data());
    }
    describe(state);
}
BENCHMARK(BM_UserIrPrepare)->Arg(48000)->Arg(44100)->Arg(96000)->Unit(benchmark::kMillisecond);

// The level alone: both channels' band powers at 48 kHz.
void BM_UserIrBandPower(benchmark::State& state)
{
    const ImpulseFile file = loaded();
    std::vector<std::vector<double>> resampled(2);
    std::string error;
    for (size_t c = 0; c < 2; ++c)
        resampleImpulse(file.channels[c].data(), file.length(), kFileRate, kHostRate, resampled[c], error);
    for (auto _ : state)
        for (const auto& channel : resampled)
            benchmark::DoNotOptimize(bandPower(channel.data(), static_cast<int32_t>(channel.size()), kHostRate));
    describe(state);
}
BENCHMARK(BM_UserIrBandPower)->Unit(benchmark::kMillisecond);

// What a player waits for: read, resample to 48 kHz and level.
void BM_UserIrReadAndPrepare(benchmark::State& state)
{
    const std::string path = responseFile().path();
    for (auto _ : state)
    {
        ImpulseFile file;
        PreparedImpulse prepared;
        std::string error;
        if (!readImpulseFile(path, file, error) || !prepareImpulse(file, kHostRate, kReference, prepared, error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(prepared.channels.data());
    }
    describe(state);
}
BENCHMARK(BM_UserIrReadAndPrepare)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
