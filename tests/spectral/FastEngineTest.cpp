// The fast streaming engine against the literal one it re-organises: every
// output sample equal within 1e-12 of the run's largest output, whatever
// the input, the impulse, or when and how the impulse is rewritten. And its
// real FFT against ARFFT/BRFFT.
#include "spectral/CabConvolver.h"
#include "spectral/FFTFilter.h"
#include "spectral/FastRealFFT.h"
#include "spectral/RFFT.h"
#include "spectral/StreamingConvolver.h"
#include "spectral/StreamingConvolverReference.h"
#include "spectral/WideVectors.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kRelative = 1e-12;

std::vector<double> randomValues(size_t n, unsigned seed, double amplitude = 1.0)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> dist(-amplitude, amplitude);
    std::vector<double> v(n);
    for (double& value : v)
        value = dist(rng);
    return v;
}

// Every output of a run against the reference's, scaled by the largest
// reference output (an all-silent reference demands exact silence).
void expectSameRun(const std::vector<double>& fast, const std::vector<double>& reference)
{
    ASSERT_EQ(fast.size(), reference.size());
    double scale = 0.0;
    for (double y : reference)
        scale = std::max(scale, std::fabs(y));
    for (size_t t = 0; t < fast.size(); ++t)
        ASSERT_LE(std::fabs(fast[t] - reference[t]), kRelative * scale)
            << "t = " << t << ": fast " << fast[t] << ", reference " << reference[t];
}

// An impulse rewrite at a given sample, applied to both engines' working
// impulses before that sample is pushed.
struct Rewrite
{
    long at;
    std::function<void(double* impulse, int32_t N)> write;
};

struct EngineCase
{
    std::string name;
    int32_t N, impulseLength, B, firstOffset;
    std::vector<double> input;
    std::vector<Rewrite> rewrites;
};

// Random taps in [from, to), the rest of the impulse untouched.
std::function<void(double*, int32_t)> randomTaps(unsigned seed, int32_t from, int32_t to, double amplitude = 1.0)
{
    return [=](double* h, int32_t) {
        const std::vector<double> v = randomValues(static_cast<size_t>(to - from), seed, amplitude);
        std::copy(v.begin(), v.end(), h + from);
    };
}

std::function<void(double*, int32_t)> fill(double value)
{
    return [=](double* h, int32_t N) { std::fill(h, h + N, value); };
}

// A filter-like response: random lower half, zeros from N/2 on.
std::function<void(double*, int32_t)> designedShape(unsigned seed)
{
    return [=](double* h, int32_t N) {
        std::fill(h, h + N, 0.0);
        randomTaps(seed, 0, N / 2)(h, N);
    };
}

std::vector<double> concat(std::vector<double> a, const std::vector<double>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<EngineCase> engineCases()
{
    std::vector<EngineCase> cases;
    for (const auto& g : {std::pair<int32_t, int32_t>{2048, 64}, std::pair<int32_t, int32_t>{1024, 32}})
    {
        const int32_t N = g.first;
        const int32_t B = g.second;
        const std::string size = " N " + std::to_string(N) + " B " + std::to_string(B);
        const size_t length = static_cast<size_t>(3 * N + 7 * B + 5);
        const long blockStart = static_cast<long>(N) + 3 * B; // on a block boundary
        const long midBlock = blockStart + B / 2 + 3;

        cases.push_back({"random impulse, random input" + size, N, N, B, 0, randomValues(length, 1u),
                         {{0, randomTaps(2u, 0, N)}}});
        cases.push_back({"designed shape (upper half zero)" + size, N, N, B, 0, randomValues(length, 3u),
                         {{0, designedShape(4u)}, {midBlock, designedShape(5u)}}});
        cases.push_back({"new impulse mid-block, then on a boundary" + size, N, N, B, 0, randomValues(length, 6u),
                         {{0, randomTaps(7u, 0, N)}, {midBlock, randomTaps(8u, 0, N)},
                          {blockStart + 9 * B, randomTaps(9u, 0, N)}}});
        // Several rewrites inside one block, one of them touching only the
        // partition being gathered, before and after the current position.
        cases.push_back({"rewrites within one block" + size, N, N, B, 0, randomValues(length, 10u),
                         {{0, randomTaps(11u, 0, N)},
                          {blockStart + 1, randomTaps(12u, 0, N)},
                          {blockStart + 2, randomTaps(13u, 4 * B, 4 * B + B)},
                          {blockStart + B - 1, randomTaps(14u, 0, N)}}});
        // Back to an impulse seen before, and a change undone before its
        // partition is gathered again.
        cases.push_back({"impulse restored" + size, N, N, B, 0, randomValues(length, 15u),
                         {{0, randomTaps(16u, 0, N)},
                          {midBlock, randomTaps(17u, 0, N)},
                          {midBlock + 5 * B, randomTaps(16u, 0, N)},
                          {midBlock + 40 * B, randomTaps(18u, 8 * B, 9 * B)},
                          {midBlock + 40 * B + 1, randomTaps(16u, 0, N)}}});
        cases.push_back({"sparse impulse, zero partitions coming and going" + size, N, N, B, 0,
                         randomValues(length, 19u),
                         {{0, randomTaps(20u, 3 * B, 3 * B + 5)},
                          {midBlock, fill(0.0)},
                          {midBlock + 2 * B, randomTaps(21u, N - B, N)},
                          {midBlock + 3 * B + 7, fill(-0.0)},
                          {midBlock + 4 * B, randomTaps(22u, 0, 1)}}});
        cases.push_back({"silence in, impulse set" + size, N, N, B, 0, std::vector<double>(length, 0.0),
                         {{0, randomTaps(23u, 0, N)}}});
        cases.push_back({"input, impulse all zero" + size, N, N, B, 0, randomValues(length, 24u), {}});
        cases.push_back({"huge values" + size, N, N, B, 0, randomValues(length, 25u, 1e30),
                         {{0, randomTaps(26u, 0, N, 1e30)}, {midBlock, designedShape(27u)}}});
        cases.push_back({"tiny values" + size, N, N, B, 0, randomValues(length, 28u, 1e-30),
                         {{0, randomTaps(29u, 0, N, 1e-30)}, {midBlock, randomTaps(30u, 0, N, 1e-30)}}});
        // A burst far above the rest: the quiet part's error stays tied to
        // the burst only while the burst is in the ring.
        cases.push_back({"burst then quiet" + size, N, N, B, 0,
                         concat(randomValues(static_cast<size_t>(B), 31u, 1e6), randomValues(length, 32u, 1e-3)),
                         {{0, randomTaps(33u, 0, N)}}});
    }
    cases.push_back({"offset partitions N 2048 length 1024 B 64 first 512", 2048, 1024, 64, 512,
                     randomValues(5000, 34u), {{0, randomTaps(35u, 0, 2048)}, {2100 + 17, randomTaps(36u, 0, 2048)}}});
    cases.push_back({"small odd geometry", 256, 128, 8, 100, randomValues(1500, 37u),
                     {{0, randomTaps(38u, 0, 256)}, {333, randomTaps(39u, 0, 256)}}});
    cases.push_back({"one partition", 64, 64, 64, 0, randomValues(700, 40u),
                     {{0, randomTaps(41u, 0, 64)}, {200, randomTaps(42u, 0, 64)}}});
    cases.push_back({"smallest block", 16, 16, 2, 0, randomValues(300, 43u),
                     {{0, randomTaps(44u, 0, 16)}, {51, randomTaps(45u, 0, 16)}}});
    return cases;
}

// Restores the run-time choice of loops when a test forced one.
// The builds of the loops a test runs through: AVX-512 where there is
// one, AVX2/FMA, and the portable loops (the first two fall back to the
// next where the processor lacks them).
enum class Loops
{
    Widest,
    Wide,
    Portable,
};

std::string loopsName(Loops loops)
{
    return loops == Loops::Widest ? "512-bit loops if available"
                                  : loops == Loops::Wide ? "AVX2 loops if available" : "portable loops";
}

class WideVectorsChoice
{
public:
    explicit WideVectorsChoice(Loops loops)
    {
        allowWideVectors(loops != Loops::Portable);
        allowWidestVectors(loops == Loops::Widest);
    }
    ~WideVectorsChoice()
    {
        allowWideVectors(true);
        allowWidestVectors(true);
    }
    WideVectorsChoice(const WideVectorsChoice&) = delete;
    WideVectorsChoice& operator=(const WideVectorsChoice&) = delete;
};

template <typename Owner>
void mirrorInto(CStreamingConvolverReference& reference, const Owner& owner)
{
    std::copy_n(owner.workingImpulse(), reference.size(), reference.workingImpulse());
}

} // namespace

TEST(FastRealFFTTest, MatchesTheLiteralTransformsBothWays)
{
    for (const Loops loops : {Loops::Widest, Loops::Wide, Loops::Portable})
    for (int32_t F : {4, 8, 16, 64, 128, 256})
    {
        const WideVectorsChoice choice(loops);
        SCOPED_TRACE("F " + std::to_string(F) + ", " + loopsName(loops));
        CFastRealFFT fast(F);
        ARFFT analysis(F);
        BRFFT synthesis(F);
        const int32_t n = F / 2;
        ASSERT_EQ(fast.bins(), n + 1);
        const std::vector<double> x = randomValues(static_cast<size_t>(F), static_cast<unsigned>(F));
        std::vector<double> re(static_cast<size_t>(n) + 1), im(static_cast<size_t>(n) + 1);
        fast.forward(x.data(), re.data(), im.data());
        analysis.forward(x.data());
        for (int32_t k = 0; k <= n; ++k)
        {
            EXPECT_NEAR(re[static_cast<size_t>(k)], analysis.spectrum()[k].real(), 1e-13 * F) << k;
            EXPECT_NEAR(im[static_cast<size_t>(k)], analysis.spectrum()[k].imag(), 1e-13 * F) << k;
        }
        EXPECT_EQ(im[0], 0.0);
        EXPECT_EQ(im[static_cast<size_t>(n)], 0.0);

        // The zero-padded form reads only the first half.
        std::vector<double> padded(x.begin(), x.begin() + n);
        padded.resize(static_cast<size_t>(F), 0.0);
        std::vector<double> halfOnly(x.begin(), x.begin() + n);
        std::vector<double> pr(re.size()), pi(im.size());
        fast.forward(padded.data(), re.data(), im.data());
        fast.forwardZeroPadded(halfOnly.data(), pr.data(), pi.data());
        for (int32_t k = 0; k <= n; ++k)
        {
            EXPECT_NEAR(pr[static_cast<size_t>(k)], re[static_cast<size_t>(k)], 1e-14 * F) << k;
            EXPECT_NEAR(pi[static_cast<size_t>(k)], im[static_cast<size_t>(k)], 1e-14 * F) << k;
        }

        // A spectrum not of this signal, with non-zero imaginary parts at
        // bins 0 and n as the literal inverse accepts them.
        const std::vector<double> yr = randomValues(static_cast<size_t>(n) + 1, 100u + static_cast<unsigned>(F));
        const std::vector<double> yi = randomValues(static_cast<size_t>(n) + 1, 200u + static_cast<unsigned>(F));
        std::vector<RFFT::Complex> bins(static_cast<size_t>(F));
        for (int32_t k = 0; k <= n; ++k)
            bins[static_cast<size_t>(k)] = {yr[static_cast<size_t>(k)], yi[static_cast<size_t>(k)]};
        synthesis.inverse(bins.data());
        synthesis.normalize();
        std::vector<double> y(static_cast<size_t>(F));
        fast.inverse(yr.data(), yi.data(), y.data());
        for (int32_t j = 0; j < F; ++j)
            EXPECT_NEAR(y[static_cast<size_t>(j)], synthesis.time()[j].real(), 1e-14 * F) << j;

        fast.forward(x.data(), re.data(), im.data());
        fast.inverse(re.data(), im.data(), y.data());
        for (int32_t j = 0; j < F; ++j)
            EXPECT_NEAR(y[static_cast<size_t>(j)], x[static_cast<size_t>(j)], 1e-15 * F) << j;
    }
}

// Every build of the loops: the AVX-512 and AVX2/FMA ones where this
// processor has them, and the portable one every processor runs.
TEST(FastEngineTest, EqualsTheLiteralEngine)
{
    for (const Loops loops : {Loops::Widest, Loops::Wide, Loops::Portable})
    for (const EngineCase& c : engineCases())
    {
        const WideVectorsChoice choice(loops);
        SCOPED_TRACE(c.name + ", " + loopsName(loops));
        CStreamingConvolver fast(c.N, c.impulseLength, c.B, c.firstOffset, 0);
        CStreamingConvolverReference reference(c.N, c.impulseLength, c.B, c.firstOffset, 0);
        ASSERT_EQ(fast.latency(), reference.latency());
        ASSERT_EQ(fast.partitions(), reference.partitions());
        ASSERT_EQ(fast.firstOffset(), reference.firstOffset());
        ASSERT_EQ(fast.endOffset(), reference.endOffset());

        std::vector<double> yFast, yReference;
        size_t next = 0;
        for (size_t t = 0; t < c.input.size(); ++t)
        {
            while (next < c.rewrites.size() && c.rewrites[next].at == static_cast<long>(t))
            {
                c.rewrites[next].write(fast.workingImpulse(), fast.size());
                c.rewrites[next].write(reference.workingImpulse(), reference.size());
                ++next;
            }
            fast.processSample(c.input[t]);
            reference.processSample(c.input[t]);
            yFast.push_back(fast.getOutput());
            yReference.push_back(reference.getOutput());
        }
        ASSERT_EQ(next, c.rewrites.size()) << "a rewrite fell outside the run";
        expectSameRun(yFast, yReference);
    }
}

// reset() restarts the stream exactly as a fresh engine.
TEST(FastEngineTest, ResetRestartsLikeAFreshEngine)
{
    CStreamingConvolver used(1024, 1024, 32, 0, 0);
    CStreamingConvolverReference fresh(1024, 1024, 32, 0, 0);
    const std::vector<double> h = randomValues(1024, 50u);
    const std::vector<double> x = randomValues(3000, 51u);
    std::copy(h.begin(), h.end(), used.workingImpulse());
    for (size_t t = 0; t < 1000; ++t)
        used.processSample(x[t]);
    used.reset();
    std::copy(h.begin(), h.end(), used.workingImpulse());
    std::copy(h.begin(), h.end(), fresh.workingImpulse());
    std::vector<double> a, b;
    for (double v : x)
    {
        used.processSample(v);
        fresh.processSample(v);
        a.push_back(used.getOutput());
        b.push_back(fresh.getOutput());
    }
    expectSameRun(a, b);
}

// The filters as the amplifier runs them, redesigned while streaming at
// block boundaries and in mid-block; the reference engine is given the
// filter's working impulse after every design.
TEST(FastEngineTest, DesignedFiltersEqualTheLiteralEngine)
{
    constexpr int32_t kRate = 48000;
    struct Redesign
    {
        long at;
        std::function<void(CFFTFilter&)> apply;
    };
    struct FilterCase
    {
        std::string name;
        CFFTFilter::Kind kind;
        std::vector<Redesign> redesigns;
    };
    const std::vector<FilterCase> cases = {
        {"tone stack, models and knobs",
         CFFTFilter::Kind::ToneStack,
         {{2048, [](CFFTFilter& f) { f.designToneStack(3, 0, 0.9, 0.2, 0.6, 1.0, kRate); }},
          {2048 + 100, [](CFFTFilter& f) { f.designToneStack(7, 1, 0.1, 0.5, 0.9, 1.0, kRate); }},
          {2048 + 101, [](CFFTFilter& f) { f.designToneStack(11, 0, 0.5, 0.5, 0.5, 1.0, kRate); }},
          {4096 + 64 * 5, [](CFFTFilter& f) { f.designToneStack(0, 0, 0.3, 0.8, 0.2, 1.0, kRate); }}}},
        {"stage types",
         CFFTFilter::Kind::Stage,
         {{1500, [](CFFTFilter& f) { f.designStage(1, 0, kRate); }},
          {3000 + 31, [](CFFTFilter& f) { f.designStage(2, 1, kRate); }},
          {5000, [](CFFTFilter& f) { f.designStage(99, 0, kRate); }}}},
        {"gain network, including the one-tap gain",
         CFFTFilter::Kind::GainNetwork,
         {{1024 + 7, [](CFFTFilter& f) { f.designGainNetwork(6, 0, 0.7, kRate); }},
          {3200, [](CFFTFilter& f) { f.designGainNetwork(2, 0, 0.4, kRate); }},
          {3200 + 63, [](CFFTFilter& f) { f.designGainNetwork(6, 0, 0.2, kRate); }}}},
        {"coupling, decay and gain",
         CFFTFilter::Kind::Coupling,
         {{900, [](CFFTFilter& f) { f.designCoupling(1, 0, kRate); }},
          {2500 + 40, [](CFFTFilter& f) { f.setDecay(20.0, kRate); }},
          {4000, [](CFFTFilter& f) { f.setOutputGain(-3.5); }}}},
    };
    const std::vector<double> x = randomValues(8000, 60u);
    for (const FilterCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CFFTFilter filter(c.kind, kRate, 0, 2048, 2048, 64, 0, 0.5, 0.5, 0.5);
        CStreamingConvolverReference reference(2048, 2048, 64, 0, 0);
        // Silent until the decay is set; set it part-way into the first block.
        std::vector<double> yFast, yReference;
        size_t next = 0;
        for (size_t t = 0; t < x.size(); ++t)
        {
            if (t == 10)
            {
                filter.setDecay(0.0, kRate);
                mirrorInto(reference, filter);
            }
            if (next < c.redesigns.size() && c.redesigns[next].at == static_cast<long>(t))
            {
                c.redesigns[next++].apply(filter);
                mirrorInto(reference, filter);
            }
            filter.processSample(x[t]);
            reference.processSample(x[t]);
            yFast.push_back(filter.getOutput());
            yReference.push_back(reference.getOutput());
        }
        // The designs really are zero from N/2 on (except the one-tap gain,
        // zero almost everywhere), so the skipped partitions are exercised.
        EXPECT_TRUE(std::all_of(filter.workingImpulse() + 1025, filter.workingImpulse() + 2048,
                                [](double v) { return v == 0.0; }));
        expectSameRun(yFast, yReference);
    }
}

TEST(FastEngineTest, CabinetSelectionsWhileStreamingEqualTheLiteralEngine)
{
    for (int32_t channel : {0, 1})
    {
        SCOPED_TRACE("channel " + std::to_string(channel));
        CCabConvolver cab(8 + 72, 48000, channel, 1024, 1024, 32, 0);
        CStreamingConvolverReference reference(1024, 1024, 32, 0, channel);
        const std::vector<double> x = randomValues(6000, 70u + static_cast<unsigned>(channel));
        std::vector<double> yFast, yReference;
        for (size_t t = 0; t < x.size(); ++t)
        {
            bool changed = true;
            switch (t)
            {
            case 5: cab.setDecays(0.0, 0.0, 0.0, 48000); break;
            case 1200: cab.selectImpulse(300, 48000); break;        // on a block boundary
            case 1200 + 45: cab.setMix(0.8, 0.5, 1.2); break;       // mid-block
            case 2500 + 17: cab.selectImpulse(3, 44100); break;
            case 3100: cab.setDecays(5.0, 40.0, 0.0, 48000); break;
            case 4000 + 1: cab.selectImpulse(583, 96000); break;
            case 4000 + 2: cab.setMix(0.0, 0.0, 0.0); break;        // all zero
            case 4800 + 31: cab.setMix(1.0, 1.0, 1.0); break;
            default: changed = false;
            }
            if (changed)
                mirrorInto(reference, cab);
            cab.processSample(x[t]);
            reference.processSample(x[t]);
            yFast.push_back(cab.getOutput());
            yReference.push_back(reference.getOutput());
        }
        expectSameRun(yFast, yReference);
    }
}

TEST(FastEngineTest, StreamingAndRewritingDoNotAllocate)
{
    CStreamingConvolver engine(2048, 2048, 64, 0, 0);
    const std::vector<double> h1 = randomValues(2048, 80u);
    const std::vector<double> h2 = randomValues(1024, 81u);
    const std::vector<double> x = randomValues(6000, 82u);
    double sink = 0.0;
    alloccount::Counts counts;
    {
        alloccount::Scope scope;
        for (size_t t = 0; t < x.size(); ++t)
        {
            if (t == 100)
                std::copy(h1.begin(), h1.end(), engine.workingImpulse());
            if (t == 3000 + 11)
            {
                std::fill_n(engine.workingImpulse(), 2048, 0.0);
                std::copy(h2.begin(), h2.end(), engine.workingImpulse());
            }
            engine.processSample(x[t]);
            sink += engine.getOutput();
        }
        counts = scope.counts();
    }
    EXPECT_EQ(counts.allocations, 0);
    EXPECT_TRUE(std::isfinite(sink));
}

// A run of samples pushed at once is the same as pushing them one by one,
// whatever the run lengths, with the impulse rewritten between runs (which
// the partitions gathered in the run must see as it stood).
TEST(FastEngineTest, RunsEqualSampleBySample)
{
    for (const int32_t B : {32, 64})
    {
        SCOPED_TRACE("B " + std::to_string(B));
        CStreamingConvolver runs(32 * B, 32 * B, B, 0, 0);
        CStreamingConvolver samples(32 * B, 32 * B, B, 0, 0);
        std::mt19937 rng(static_cast<unsigned>(B));
        const std::vector<double> input = randomValues(20000, 11u);
        std::vector<double> out(static_cast<size_t>(B));
        size_t at = 0;
        for (int32_t round = 0; at < input.size(); ++round)
        {
            if (round % 7 == 0)
            {
                const std::vector<double> h = randomValues(static_cast<size_t>(32 * B), static_cast<unsigned>(round));
                std::copy(h.begin(), h.end(), runs.workingImpulse());
                std::copy(h.begin(), h.end(), samples.workingImpulse());
            }
            const int32_t count = std::min<int32_t>(
                std::uniform_int_distribution<int32_t>(1, runs.framesToBlockEnd())(rng),
                static_cast<int32_t>(input.size() - at));
            // Outputs before the block's end are known ahead of their input.
            std::vector<double> ahead;
            for (int32_t i = 1; i < runs.framesToBlockEnd() && i <= count; ++i)
                ahead.push_back(runs.outputAhead(i));
            runs.processRun(input.data() + at, out.data(), count);
            for (int32_t i = 0; i < count; ++i)
            {
                samples.processSample(input[at + static_cast<size_t>(i)]);
                ASSERT_EQ(out[static_cast<size_t>(i)], samples.getOutput()) << at + static_cast<size_t>(i);
                if (static_cast<size_t>(i) < ahead.size())
                {
                    ASSERT_EQ(ahead[static_cast<size_t>(i)], samples.getOutput());
                }
            }
            at += static_cast<size_t>(count);
        }
    }
}
