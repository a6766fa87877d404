// The spectral filters' cost. Streaming: ns per sample of processSample +
// getOutput for one amplifier filter (N 2048, B 64) and the cabinet (N 1024,
// B 32) on each streaming engine (the product's zero-latency one, the
// block-delayed one and the literal one) on the same impulse, and a direct
// 1024-tap FIR measured in the same run. Design: one designToneStack per
// model and one designGainNetwork per type, each a full redesign as a knob
// automation triggers it. Long impulses: the long convolver against the
// uniformly partitioned zero-latency engine, in the amplifier's runs, and
// the spread of its work over the blocks (the worst block against the
// mean).
#include "spectral/CabConvolver.h"
#include "spectral/FFTFilter.h"
#include "spectral/FastRealFFT.h"
#include "spectral/LongConvolver.h"
#include "spectral/StreamingConvolver.h"
#include "spectral/StreamingConvolverReference.h"
#include "spectral/WideVectors.h"
#include "spectral/ZeroLatencyConvolver.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kRate = 48000;
constexpr size_t kBlock = 4096;

std::vector<double> randomValues(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> dist(-0.5, 0.5);
    std::vector<double> v(n);
    for (double& value : v)
        value = dist(rng);
    return v;
}

template <typename Stream>
void streamBlock(Stream& stream, const std::vector<double>& input, benchmark::State& state)
{
    for (auto _ : state)
    {
        double sum = 0.0;
        for (double x : input)
        {
            stream.processSample(x);
            sum += stream.getOutput();
        }
        benchmark::DoNotOptimize(sum);
    }
    const double samples = static_cast<double>(state.iterations()) * static_cast<double>(input.size());
    state.SetItemsProcessed(static_cast<int64_t>(samples));
    // Seconds per sample, printed with an SI prefix (e.g. "250n").
    state.counters["per_sample"] =
        benchmark::Counter(samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Each engine on the amplifier's filters and cabinet: the zero-latency one
// the product runs, the block-delayed one it replaced, and the literal one.
#define ZELVAR_EACH_ENGINE(name)                                                                                      \
    BENCHMARK_TEMPLATE(name, CZeroLatencyConvolver);                                                                   \
    BENCHMARK_TEMPLATE(name, CStreamingConvolver);                                                                     \
    BENCHMARK_TEMPLATE(name, CStreamingConvolverReference)

// A tone-stack filter's working impulse (zero from N/2 on, as every designed
// filter's), N 2048 in blocks of 64.
template <typename Engine>
void BM_FilterStream_N2048_B64(benchmark::State& state)
{
    CFFTFilter filter(CFFTFilter::Kind::ToneStack, kRate, 0, 2048, 2048, 64, 0, 0.5, 0.5, 0.5);
    filter.setDecay(0.0, kRate);
    Engine engine(2048, 2048, 64, 0, 0);
    std::copy_n(filter.workingImpulse(), 2048, engine.workingImpulse());
    const std::vector<double> input = randomValues(kBlock, 1u);
    streamBlock(engine, input, state);
}
ZELVAR_EACH_ENGINE(BM_FilterStream_N2048_B64);

// A recorded cabinet of the bank at unity mix, N 1024 in blocks of 32.
template <typename Engine>
void BM_CabinetStream_N1024_B32(benchmark::State& state)
{
    CCabConvolver cab(8 + 72, kRate, 0, 1024, 1024, 32, 0);
    cab.setDecays(0.0, 0.0, 0.0, kRate);
    Engine engine(1024, 1024, 32, 0, 0);
    std::copy_n(cab.workingImpulse(), 1024, engine.workingImpulse());
    const std::vector<double> input = randomValues(kBlock, 4u);
    streamBlock(engine, input, state);
}
ZELVAR_EACH_ENGINE(BM_CabinetStream_N1024_B32);

// Engines alone with a random impulse filling every partition.
template <typename Engine>
void BM_EngineStream_N2048_B64(benchmark::State& state)
{
    Engine engine(2048, 2048, 64, 0, 0);
    const std::vector<double> h = randomValues(2048, 2u);
    std::copy(h.begin(), h.end(), engine.workingImpulse());
    const std::vector<double> input = randomValues(kBlock, 3u);
    streamBlock(engine, input, state);
}
ZELVAR_EACH_ENGINE(BM_EngineStream_N2048_B64);

// Baseline: y[t] = sum of 1024 taps times the last 1024 inputs, the history
// kept twice over so that every dot product reads one contiguous run.
class CDirectFir
{
public:
    explicit CDirectFir(std::vector<double> taps)
        : m_taps(std::move(taps)), m_history(2 * m_taps.size(), 0.0), m_write(0), m_output(0.0)
    {
    }
    void processSample(double x)
    {
        const size_t n = m_taps.size();
        m_history[m_write] = x;
        m_history[m_write + n] = x;
        // history[write + n - j] is the input j samples ago.
        const double* recent = &m_history[m_write + n];
        double sum = 0.0;
        for (size_t j = 0; j < n; ++j)
            sum += m_taps[j] * *(recent - j);
        m_output = sum;
        m_write = (m_write + 1 == n) ? 0 : m_write + 1;
    }
    double getOutput() const { return m_output; }

private:
    std::vector<double> m_taps;
    std::vector<double> m_history;
    size_t m_write;
    double m_output;
};

void BM_DirectFir1024(benchmark::State& state)
{
    CDirectFir fir(randomValues(1024, 4u));
    const std::vector<double> input = randomValues(kBlock, 5u);
    streamBlock(fir, input, state);
}
BENCHMARK(BM_DirectFir1024);

// The block transforms alone, forward (zero-padded, as the engine uses it)
// and inverse, at the engine's two sizes.
void BM_FastRealFFT(benchmark::State& state)
{
    const int32_t F = static_cast<int32_t>(state.range(0));
    CFastRealFFT fft(F);
    const std::vector<double> x = randomValues(static_cast<size_t>(F), 5u);
    std::vector<double> re(static_cast<size_t>(F / 2 + 1)), im(re.size()), y(static_cast<size_t>(F));
    for (auto _ : state)
    {
        fft.forwardZeroPadded(x.data(), re.data(), im.data());
        fft.inverse(re.data(), im.data(), y.data());
        benchmark::DoNotOptimize(y.data());
    }
    state.counters["per_pair"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
}
BENCHMARK(BM_FastRealFFT)->Arg(64)->Arg(128);

void BM_DesignToneStack(benchmark::State& state)
{
    const uint32_t model = static_cast<uint32_t>(state.range(0));
    CFFTFilter filter(CFFTFilter::Kind::ToneStack, kRate, 0, 2048, 2048, 64, 0, 0.5, 0.5, 0.5);
    filter.setDecay(0.0, kRate);
    double knob = 0.3;
    for (auto _ : state)
    {
        filter.designToneStack(model, 0, knob, 0.5, 0.7, 1.0, kRate);
        knob = knob > 0.9 ? 0.1 : knob + 0.01;
        benchmark::DoNotOptimize(filter.workingImpulse()[5]);
    }
}
BENCHMARK(BM_DesignToneStack)->DenseRange(0, 14)->Unit(benchmark::kMicrosecond);

void BM_DesignGainNetwork(benchmark::State& state)
{
    const uint32_t type = static_cast<uint32_t>(state.range(0));
    CFFTFilter filter(CFFTFilter::Kind::GainNetwork, kRate, 0, 2048, 2048, 64, 0);
    filter.setDecay(0.0, kRate);
    double knob = 0.3;
    for (auto _ : state)
    {
        filter.designGainNetwork(type, 0, knob, kRate);
        knob = knob > 0.9 ? 0.1 : knob + 0.01;
        benchmark::DoNotOptimize(filter.workingImpulse()[5]);
    }
}
BENCHMARK(BM_DesignGainNetwork)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);

// ---- Long impulses ----

// The uniformly partitioned zero-latency engine in runs, with the loops the
// amplifier inlines it with.
#if ZELVAR_WIDE_VECTORS
ZELVAR_WIDEST_TARGET void zeroLatencyRunWidest(CZeroLatencyConvolver& engine, double* v, int32_t count)
{
    engine.processRun<8, true>(v, count, 1);
}

ZELVAR_WIDE_TARGET void zeroLatencyRunWide(CZeroLatencyConvolver& engine, double* v, int32_t count)
{
    engine.processRun<4, true>(v, count, 1);
}
#endif

void zeroLatencyRun(CZeroLatencyConvolver& engine, double* v, int32_t count)
{
#if ZELVAR_WIDE_VECTORS
    if (useWidestVectors())
        return zeroLatencyRunWidest(engine, v, count);
    if (useWideVectors())
        return zeroLatencyRunWide(engine, v, count);
#endif
    engine.processRun<2, false>(v, count, 1);
}

// A zero-latency engine for `taps` random taps, N the power of two at or
// above (the partitions past the impulse are zero and left out).
class CUniformEngine
{
public:
    explicit CUniformEngine(int32_t taps)
    {
        int32_t N = 64;
        while (N < taps)
            N *= 2;
        m_engine = std::make_unique<CZeroLatencyConvolver>(N, N, 64, 0, 0);
        const std::vector<double> h = randomValues(static_cast<size_t>(taps), 7u);
        std::copy(h.begin(), h.end(), m_engine->workingImpulse());
    }
    void processRun(double* v, int32_t count) { zeroLatencyRun(*m_engine, v, count); }
    size_t bytes() const { return 0; } // not counted

private:
    std::unique_ptr<CZeroLatencyConvolver> m_engine;
};

class CLongEngine
{
public:
    explicit CLongEngine(int32_t taps)
    {
        const std::vector<double> h = randomValues(static_cast<size_t>(taps), 7u);
        m_engine = std::make_unique<CLongConvolver>(h.data(), taps);
    }
    void processRun(double* v, int32_t count) { m_engine->processRun(v, count, 1); }
    size_t bytes() const { return m_engine->bytes(); }

private:
    std::unique_ptr<CLongConvolver> m_engine;
};

// ns per sample streamed in runs of 64 (the amplifier's), after one pass
// through the engine's longest level cycle so that every level works.
template <typename Engine>
void BM_LongImpulseStream(benchmark::State& state)
{
    const int32_t taps = static_cast<int32_t>(state.range(0));
    Engine engine(taps);
    const std::vector<double> input = randomValues(kBlock, 8u);
    std::vector<double> work(input.size());
    auto pass = [&] {
        std::copy(input.begin(), input.end(), work.begin());
        for (size_t at = 0; at < work.size(); at += 64)
            engine.processRun(work.data() + at, 64);
    };
    for (int32_t warm = 0; warm < 2 * taps / static_cast<int32_t>(kBlock) + 2; ++warm)
        pass();
    for (auto _ : state)
    {
        pass();
        benchmark::DoNotOptimize(work.data());
    }
    const double samples = static_cast<double>(state.iterations()) * static_cast<double>(input.size());
    state.SetItemsProcessed(static_cast<int64_t>(samples));
    state.counters["per_sample"] =
        benchmark::Counter(samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (engine.bytes() > 0)
        state.counters["bytes_per_tap"] = static_cast<double>(engine.bytes()) / taps;
}
// Today's cabinet engine, and the uniform engine at 2048 and 24 000 taps.
BENCHMARK_TEMPLATE(BM_LongImpulseStream, CUniformEngine)->Arg(1024)->Arg(2048)->Arg(24000);
// The long convolver at those lengths and at 10 s at 48 kHz, and at 10 s
// at 96 kHz and 384 kHz.
BENCHMARK_TEMPLATE(BM_LongImpulseStream, CLongEngine)
    ->Arg(1024)
    ->Arg(2048)
    ->Arg(24000)
    ->Arg(480000)
    ->Arg(960000)
    ->Arg(3840000);

// The time of each 64-sample block over the longest level's whole cycle
// (every level's slices repeat with it), each block's time the least of
// several cycles, so that the machine's own interruptions drop out: the
// worst block against the mean block shows how evenly the work is spread.
template <typename Engine>
void BM_LongImpulseWorstBlock(benchmark::State& state)
{
    const int32_t taps = static_cast<int32_t>(state.range(0));
    Engine engine(taps);
    int32_t cycle = 1 << 14;
    while (cycle < taps / 4)
        cycle *= 2;
    const std::vector<double> input = randomValues(static_cast<size_t>(cycle), 9u);
    std::vector<double> work(input.size());
    const size_t blocks = static_cast<size_t>(cycle / 64);
    std::vector<double> least(blocks, 1e300);
    auto pass = [&](bool timed) {
        std::copy(input.begin(), input.end(), work.begin());
        for (size_t b = 0; b < blocks; ++b)
        {
            const auto start = std::chrono::steady_clock::now();
            engine.processRun(work.data() + 64 * b, 64);
            const auto end = std::chrono::steady_clock::now();
            if (timed)
                least[b] = std::min(least[b], std::chrono::duration<double, std::nano>(end - start).count());
        }
    };
    for (int32_t warm = 0; warm * cycle < 3 * taps + cycle; ++warm)
        pass(false);
    for (auto _ : state)
        for (int32_t r = 0; r < 5; ++r)
            pass(true);
    double sum = 0.0, worst = 0.0;
    for (double t : least)
    {
        sum += t;
        worst = std::max(worst, t);
    }
    const double mean = sum / static_cast<double>(blocks);
    state.counters["mean_block_ns"] = mean;
    state.counters["worst_block_ns"] = worst;
    state.counters["worst_over_mean"] = worst / mean;
}
BENCHMARK_TEMPLATE(BM_LongImpulseWorstBlock, CUniformEngine)
    ->Arg(1024)
    ->Arg(24000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_LongImpulseWorstBlock, CLongEngine)
    ->Arg(2048)
    ->Arg(24000)
    ->Arg(480000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
