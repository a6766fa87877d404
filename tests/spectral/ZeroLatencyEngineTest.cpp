// The zero-latency engine against the literal one: once an impulse has
// settled in both, every output equals the literal engine's 2B - 1 samples
// later, within 1e-12 of the run's largest output; an impulse written
// before the first sample is convolved from the first sample on; and the
// product's filters and cabinet, which stream on it, keep that through
// redesigns and cabinet changes.
#include "spectral/CabConvolver.h"
#include "spectral/FFTFilter.h"
#include "spectral/StreamingConvolverReference.h"
#include "spectral/ZeroLatencyConvolver.h"

#include "AllocationCounter.h"
#include "EngineCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace enginecases;

namespace {

// After an impulse is written, the zero-latency engine has taken every
// partition over within P blocks of the next block start, and its outputs
// carry no trace of the old impulse from one more block on.
long settleTime(int32_t partitions, int32_t B)
{
    return static_cast<long>(partitions + 2) * B;
}

// y[t] against the reference's y[t + delay] wherever no change of the
// impulse (at the times in `changes`) is still settling in either engine.
void expectAdvancedRun(const std::vector<double>& zero, const std::vector<double>& reference, long delay,
                       const std::vector<long>& changes, long settle)
{
    ASSERT_EQ(zero.size(), reference.size());
    double scale = 0.0;
    for (double y : reference)
        scale = std::max(scale, std::fabs(y));
    long compared = 0;
    for (long t = 0; t + delay < static_cast<long>(reference.size()); ++t)
    {
        const bool settled = std::all_of(changes.begin(), changes.end(),
                                         [&](long at) { return at > t + delay || at + settle <= t; });
        if (!settled)
            continue;
        ++compared;
        ASSERT_LE(std::fabs(zero[static_cast<size_t>(t)] - reference[static_cast<size_t>(t + delay)]),
                  kRelative * scale)
            << "t = " << t << ": zero-latency " << zero[static_cast<size_t>(t)] << ", reference "
            << reference[static_cast<size_t>(t + delay)];
    }
    EXPECT_GT(compared, 0) << "nothing settled to compare";
}

template <typename Owner>
void mirrorInto(CStreamingConvolverReference& reference, const Owner& owner)
{
    std::copy_n(owner.workingImpulse(), reference.size(), reference.workingImpulse());
}

// y[t] = sum_j h[first + j] x[t - j] over the engine's partitions.
double directOutput(const CZeroLatencyConvolver& engine, const std::vector<double>& h, const std::vector<double>& x,
                    long t)
{
    const long first = engine.firstOffset();
    const long length = engine.endOffset() - first;
    double sum = 0.0;
    for (long j = 0; j < length && j <= t; ++j)
        sum += h[static_cast<size_t>(first + j)] * x[static_cast<size_t>(t - j)];
    return sum;
}

} // namespace

// Every build of the loops, every case the block-delayed engine is held to,
// with a stretch of input added so that the last rewrite settles too.
TEST(ZeroLatencyEngineTest, EqualsTheLiteralEngineAdvancedByItsDelay)
{
    for (const Loops loops : {Loops::Widest, Loops::Wide, Loops::Portable})
    for (const EngineCase& c : engineCases())
    {
        const WideVectorsChoice choice(loops);
        SCOPED_TRACE(c.name + ", " + loopsName(loops));
        CZeroLatencyConvolver zero(c.N, c.impulseLength, c.B, c.firstOffset, 0);
        CStreamingConvolverReference reference(c.N, c.impulseLength, c.B, c.firstOffset, 0);
        ASSERT_EQ(zero.latency(), 0);
        ASSERT_EQ(zero.partitions(), reference.partitions());
        ASSERT_EQ(zero.endOffset(), reference.endOffset());
        const long settle = settleTime(zero.partitions(), zero.blockSize());
        const std::vector<double> input =
            concat(c.input, randomValues(static_cast<size_t>(settle + reference.latency()), 90u));

        std::vector<double> yZero, yReference;
        std::vector<long> changes;
        size_t next = 0;
        for (size_t t = 0; t < input.size(); ++t)
        {
            while (next < c.rewrites.size() && c.rewrites[next].at == static_cast<long>(t))
            {
                c.rewrites[next].write(zero.workingImpulse(), zero.size());
                c.rewrites[next].write(reference.workingImpulse(), reference.size());
                // The first impulse, written before any sample, needs no settling.
                if (t > 0)
                    changes.push_back(static_cast<long>(t));
                ++next;
            }
            zero.processSample(input[t]);
            reference.processSample(input[t]);
            yZero.push_back(zero.getOutput());
            yReference.push_back(reference.getOutput());
        }
        ASSERT_EQ(next, c.rewrites.size()) << "a rewrite fell outside the run";
        expectAdvancedRun(yZero, yReference, reference.latency(), changes, settle);
    }
}

// The steps process(x) is made of, as callers inline them with vectors of
// any width, one engine at a time or two side by side, give the outputs of
// process(x).
TEST(ZeroLatencyEngineTest, StepsAndPairsEqualProcess)
{
    const std::vector<double> h = randomValues(1024, 91u);
    const std::vector<double> x = randomValues(3000, 92u);
    auto engine = [&h] {
        auto e = std::make_unique<CZeroLatencyConvolver>(1024, 1024, 32, 0, 0);
        std::copy(h.begin(), h.end(), e->workingImpulse());
        return e;
    };
    auto whole = engine(), by4 = engine(), by8 = engine(), left = engine(), right = engine();
    double largest = 0.0, yPrevious = 0.0;
    for (size_t t = 0; t < x.size(); ++t)
    {
        const double y = whole->process(x[t]);
        largest = std::max(largest, std::fabs(y));
        ASSERT_NEAR((processInSteps<4, false>(*by4, x[t])), y, 1e-13);
        ASSERT_NEAR((processInSteps<8, false>(*by8, x[t])), y, 1e-13);
        // The right lane one sample behind: the two engines need not agree.
        const DoublePair both = processBoth<2, false>(*left, *right, DoublePair{x[t], t > 0 ? x[t - 1] : 0.0});
        ASSERT_NEAR(both[0], y, 1e-13);
        if (t > 0)
        {
            ASSERT_NEAR(both[1], yPrevious, 1e-13);
        }
        yPrevious = y;
    }
    EXPECT_GT(largest, 1.0);
}

// An impulse in the buffer before the first sample is convolved from the
// first sample on, in every geometry the engine can be built with.
TEST(ZeroLatencyEngineTest, ConvolvesFromTheFirstSampleInAnyGeometry)
{
    struct Geometry
    {
        int32_t N, impulseLength, B, firstOffset;
    };
    for (const Geometry g : {Geometry{2048, 2048, 64, 0}, Geometry{1024, 1024, 32, 0}, Geometry{2048, 1024, 64, 512},
                             Geometry{256, 128, 8, 100}, Geometry{1000, 3000, 48, 5000}, Geometry{64, 64, 1, -5},
                             Geometry{300, 100, 100, 250}, Geometry{0, 0, 0, 0}})
    {
        SCOPED_TRACE("N " + std::to_string(g.N) + ", length " + std::to_string(g.impulseLength) + ", B " +
                     std::to_string(g.B) + ", first " + std::to_string(g.firstOffset));
        CZeroLatencyConvolver engine(g.N, g.impulseLength, g.B, g.firstOffset, 1);
        EXPECT_LE(engine.endOffset(), engine.size());
        const std::vector<double> h = randomValues(static_cast<size_t>(engine.size()), 93u);
        const std::vector<double> x =
            randomValues(static_cast<size_t>(3 * (engine.endOffset() + 2 * engine.blockSize())), 94u);
        std::copy(h.begin(), h.end(), engine.workingImpulse());
        for (size_t t = 0; t < x.size(); ++t)
        {
            engine.processSample(x[t]);
            ASSERT_NEAR(engine.getOutput(), directOutput(engine, h, x, static_cast<long>(t)), 1e-9) << t;
        }
    }
}

// A not-a-number or infinite input spoils the outputs within its reach and
// no more: from one impulse length and two blocks later the output is that
// of the same input with a zero in its place.
TEST(ZeroLatencyEngineTest, NonFiniteInputSpoilsOnlyItsOwnReach)
{
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    {
        CZeroLatencyConvolver spoiled(1024, 1024, 32, 0, 0), clean(1024, 1024, 32, 0, 0);
        const std::vector<double> h = randomValues(1024, 95u);
        std::copy(h.begin(), h.end(), spoiled.workingImpulse());
        std::copy(h.begin(), h.end(), clean.workingImpulse());
        std::vector<double> x = randomValues(5000, 96u);
        const size_t at = 1500 + 7;
        x[at] = 0.0;
        for (size_t t = 0; t < x.size(); ++t)
        {
            const double ys = spoiled.process(t == at ? bad : x[t]);
            const double yc = clean.process(x[t]);
            if (t < at)
            {
                ASSERT_EQ(ys, yc);
            }
            else if (t == at)
            {
                ASSERT_FALSE(std::isfinite(ys));
            }
            else if (t >= at + 1024 + 2 * 32)
            {
                ASSERT_NEAR(ys, yc, 1e-12) << t;
            }
        }
    }
}

// The filters as the amplifier runs them, redesigned while streaming at
// block boundaries and in mid-block; the reference engine is given the
// filter's working impulse after every design.
TEST(ZeroLatencyEngineTest, DesignedFiltersEqualTheLiteralEngine)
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
          {5200 + 63, [](CFFTFilter& f) { f.designGainNetwork(6, 0, 0.2, kRate); }}}},
        {"coupling, decay and gain",
         CFFTFilter::Kind::Coupling,
         {{900, [](CFFTFilter& f) { f.designCoupling(1, 0, kRate); }},
          {3500 + 40, [](CFFTFilter& f) { f.setDecay(20.0, kRate); }},
          {6000, [](CFFTFilter& f) { f.setOutputGain(-3.5); }}}},
    };
    const std::vector<double> x = randomValues(10000, 60u);
    for (const FilterCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CFFTFilter filter(c.kind, kRate, 0, 2048, 2048, 64, 0, 0.5, 0.5, 0.5);
        CStreamingConvolverReference reference(2048, 2048, 64, 0, 0);
        ASSERT_EQ(filter.latency(), 0);
        // Silent until the decay is set; set it part-way into the first block.
        std::vector<double> yZero, yReference;
        std::vector<long> changes = {10};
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
                changes.push_back(static_cast<long>(t));
                c.redesigns[next++].apply(filter);
                mirrorInto(reference, filter);
            }
            filter.processSample(x[t]);
            reference.processSample(x[t]);
            yZero.push_back(filter.getOutput());
            yReference.push_back(reference.getOutput());
        }
        expectAdvancedRun(yZero, yReference, reference.latency(), changes, settleTime(32, 64));
    }
}

TEST(ZeroLatencyEngineTest, CabinetSelectionsWhileStreamingEqualTheLiteralEngine)
{
    for (int32_t channel : {0, 1})
    {
        SCOPED_TRACE("channel " + std::to_string(channel));
        CCabConvolver cab(8 + 72, 48000, channel, 1024, 1024, 32, 0);
        CStreamingConvolverReference reference(1024, 1024, 32, 0, channel);
        ASSERT_EQ(cab.latency(), 0);
        const std::vector<double> x = randomValues(9000, 70u + static_cast<unsigned>(channel));
        std::vector<double> yZero, yReference;
        std::vector<long> changes;
        for (size_t t = 0; t < x.size(); ++t)
        {
            bool changed = true;
            switch (t)
            {
            case 5: cab.setDecays(0.0, 0.0, 0.0, 48000); break;
            case 1200: cab.selectImpulse(300, 48000); break;        // on a block boundary
            case 1200 + 45: cab.setMix(0.8, 0.5, 1.2); break;       // mid-block
            case 3500 + 17: cab.selectImpulse(3, 44100); break;
            case 5100: cab.setDecays(5.0, 40.0, 0.0, 48000); break;
            case 6500 + 1: cab.selectImpulse(583, 96000); break;
            case 6500 + 2: cab.setMix(0.0, 0.0, 0.0); break;        // all zero
            case 7600 + 31: cab.setMix(1.0, 1.0, 1.0); break;
            default: changed = false;
            }
            if (changed)
            {
                changes.push_back(static_cast<long>(t));
                mirrorInto(reference, cab);
            }
            cab.processSample(x[t]);
            reference.processSample(x[t]);
            yZero.push_back(cab.getOutput());
            yReference.push_back(reference.getOutput());
        }
        expectAdvancedRun(yZero, yReference, reference.latency(), changes, settleTime(32, 32));
    }
}

TEST(ZeroLatencyEngineTest, StreamingAndRewritingDoNotAllocate)
{
    for (const Loops loops : {Loops::Widest, Loops::Wide, Loops::Portable})
    {
        const WideVectorsChoice choice(loops);
        SCOPED_TRACE(loopsName(loops));
        CZeroLatencyConvolver engine(2048, 2048, 64, 0, 0);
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
                sink += engine.process(x[t]);
            }
            counts = scope.counts();
        }
        EXPECT_EQ(counts.allocations, 0);
        EXPECT_TRUE(std::isfinite(sink));
    }
}
