// The block-delayed streaming engine against the literal one it
// re-organises: every output sample equal within 1e-12 of the run's largest
// output, whatever the input, the impulse, or when and how the impulse is
// rewritten. And its real FFT against ARFFT/BRFFT.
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

#include "EngineCases.h"

using namespace enginecases;

// For every loop build and every size F, CFastRealFFT is checked against ARFFT for the forward
// bins and against BRFFT plus normalize() for the inverse. It is also checked against itself for
// the zero-padded forward and the round trip. Each tolerance scales with F.
TEST(FastRealFFTTest, MatchesTheLiteralTransformsBothWays)
{
    for (const Loops loops : {Loops::Widest, Loops::Wide, Loops::Portable})
    for (int32_t F : {4, 8, 16, 64, 128, 256})
    {
        // This is made at the top of each iteration, before any transform is built or run, so that
        // everything below uses this iteration's loop build.
        const WideVectorsChoice choice(loops);
        SCOPED_TRACE("F " + std::to_string(F) + ", " + loopsName(loops));
        CFastRealFFT fast(F);
        ARFFT analysis(F);
        BRFFT synthesis(F);
        // A real transform of F points has n + 1 distinct bins, 0..n; for F = 8 that is bins 0..4,
        // so bins() must return 5.
        const int32_t n = F / 2;
        ASSERT_EQ(fast.bins(), n + 1);
        // Seeding with F gives each size its own signal, and the same one on every run and in
        // every loop build.
        const std::vector<double> x = randomValues(static_cast<size_t>(F), static_cast<unsigned>(F));
        std::vector<double> re(static_cast<size_t>(n) + 1), im(static_cast<size_t>(n) + 1);
        fast.forward(x.data(), re.data(), im.data());
        analysis.forward(x.data());
        for (int32_t k = 0; k <= n; ++k)
        {
            // The literal transform's spectrum holds all F bins, but only 0..n are compared; at F
            // = 256 the tolerance is 2.56e-11.
            EXPECT_NEAR(re[static_cast<size_t>(k)], analysis.spectrum()[k].real(), 1e-13 * F) << k;
            EXPECT_NEAR(im[static_cast<size_t>(k)], analysis.spectrum()[k].imag(), 1e-13 * F) << k;
        }
        // For a real signal, bins 0 and n are real, and the fast transform must write an exact
        // zero there, not a small rounded value.
        EXPECT_EQ(im[0], 0.0);
        EXPECT_EQ(im[static_cast<size_t>(n)], 0.0);

        // The zero-padded form reads only the first half.
        std::vector<double> padded(x.begin(), x.begin() + n);
        // This holds x's first n values followed by F - n zeros, which is the signal the
        // zero-padded call must stand for.
        padded.resize(static_cast<size_t>(F), 0.0);
        std::vector<double> halfOnly(x.begin(), x.begin() + n);
        std::vector<double> pr(re.size()), pi(im.size());
        fast.forward(padded.data(), re.data(), im.data());
        // Only n values are passed in. The result is compared with the full forward transform of
        // padded, which re and im now hold from the call above.
        fast.forwardZeroPadded(halfOnly.data(), pr.data(), pi.data());
        for (int32_t k = 0; k <= n; ++k)
        {
            EXPECT_NEAR(pr[static_cast<size_t>(k)], re[static_cast<size_t>(k)], 1e-14 * F) << k;
            EXPECT_NEAR(pi[static_cast<size_t>(k)], im[static_cast<size_t>(k)], 1e-14 * F) << k;
        }

        // A spectrum not of this signal, with non-zero imaginary parts at
        // bins 0 and n as the literal inverse accepts them.
        const std::vector<double> yr = randomValues(static_cast<size_t>(n) + 1, 100u + static_cast<unsigned>(F));
        // The separate seeds 100 + F and 200 + F keep the real parts, the imaginary parts and x
        // apart from each other.
        const std::vector<double> yi = randomValues(static_cast<size_t>(n) + 1, 200u + static_cast<unsigned>(F));
        // This is sized F but only bins 0..n are filled; the rest stay zero, since the literal
        // inverse reads bins 0..N/2 only.
        std::vector<RFFT::Complex> bins(static_cast<size_t>(F));
        for (int32_t k = 0; k <= n; ++k)
            bins[static_cast<size_t>(k)] = {yr[static_cast<size_t>(k)], yi[static_cast<size_t>(k)]};
        synthesis.inverse(bins.data());
        // normalize() divides the literal inverse's unscaled N·x by F, so fast.inverse must apply
        // that 1/F itself to match.
        synthesis.normalize();
        std::vector<double> y(static_cast<size_t>(F));
        // This takes the same yr and yi, including the non-zero imaginary parts at bins 0 and n,
        // and must treat them as the literal inverse does.
        fast.inverse(yr.data(), yi.data(), y.data());
        for (int32_t j = 0; j < F; ++j)
            EXPECT_NEAR(y[static_cast<size_t>(j)], synthesis.time()[j].real(), 1e-14 * F) << j;

        fast.forward(x.data(), re.data(), im.data());
        fast.inverse(re.data(), im.data(), y.data());
        // The round trip gets the tightest tolerance: F·1e-15, or 2.56e-13 at F = 256.
        for (int32_t j = 0; j < F; ++j)
            EXPECT_NEAR(y[static_cast<size_t>(j)], x[static_cast<size_t>(j)], 1e-15 * F) << j;
    }
}

// Every build of the loops: the AVX-512 and AVX2/FMA ones where this
// processor has them, and the portable one every processor runs.
TEST(FastEngineTest, EqualsTheLiteralEngine)
{
    // Every case from engineCases() is run under every loop build.
    for (const Loops loops : {Loops::Widest, Loops::Wide, Loops::Portable})
    for (const EngineCase& c : engineCases())
    {
        const WideVectorsChoice choice(loops);
        SCOPED_TRACE(c.name + ", " + loopsName(loops));
        // Both engines are built from the same case parameters, so their layout and their outputs
        // must agree.
        CStreamingConvolver fast(c.N, c.impulseLength, c.B, c.firstOffset, 0);
        CStreamingConvolverReference reference(c.N, c.impulseLength, c.B, c.firstOffset, 0);
        // The layouts are asserted first, so a mismatch ends this case before any output
        // comparison.
        ASSERT_EQ(fast.latency(), reference.latency());
        ASSERT_EQ(fast.partitions(), reference.partitions());
        ASSERT_EQ(fast.firstOffset(), reference.firstOffset());
        ASSERT_EQ(fast.endOffset(), reference.endOffset());

        std::vector<double> yFast, yReference;
        // next walks c.rewrites, which must be in order of at for this loop to reach them all.
        size_t next = 0;
        for (size_t t = 0; t < c.input.size(); ++t)
        {
            // Every rewrite due at sample t is applied before that sample is pushed; the while
            // loop handles several rewrites at the same t.
            while (next < c.rewrites.size() && c.rewrites[next].at == static_cast<long>(t))
            {
                // The same write goes to both working impulses, each of which is sized by its own
                // engine.
                c.rewrites[next].write(fast.workingImpulse(), fast.size());
                c.rewrites[next].write(reference.workingImpulse(), reference.size());
                ++next;
            }
            fast.processSample(c.input[t]);
            reference.processSample(c.input[t]);
            yFast.push_back(fast.getOutput());
            yReference.push_back(reference.getOutput());
        }
        // A rewrite whose at lies past the input, or one out of order, leaves next short of the
        // count.
        ASSERT_EQ(next, c.rewrites.size()) << "a rewrite fell outside the run";
        expectSameRun(yFast, yReference);
    }
}

// reset() restarts the stream exactly as a fresh engine.
TEST(FastEngineTest, ResetRestartsLikeAFreshEngine)
{
    // The reference engine serves as the fresh one, so after reset() the used fast engine must
    // match the literal engine from the start.
    CStreamingConvolver used(1024, 1024, 32, 0, 0);
    CStreamingConvolverReference fresh(1024, 1024, 32, 0, 0);
    const std::vector<double> h = randomValues(1024, 50u);
    const std::vector<double> x = randomValues(3000, 51u);
    // 1000 samples of history with h in place give reset() real state to clear.
    std::copy(h.begin(), h.end(), used.workingImpulse());
    for (size_t t = 0; t < 1000; ++t)
        used.processSample(x[t]);
    used.reset();
    // The impulse is copied again after reset(), so the test does not rely on reset() keeping it
    // or clearing it.
    std::copy(h.begin(), h.end(), used.workingImpulse());
    std::copy(h.begin(), h.end(), fresh.workingImpulse());
    std::vector<double> a, b;
    // The whole of x is streamed, including the 1000 samples already fed before the reset.
    for (double v : x)
    {
        used.processSample(v);
        fresh.processSample(v);
        a.push_back(used.getOutput());
        b.push_back(fresh.getOutput());
    }
    expectSameRun(a, b);
}

TEST(FastEngineTest, StreamingAndRewritingDoNotAllocate)
{
    CStreamingConvolver engine(2048, 2048, 64, 0, 0);
    const std::vector<double> h1 = randomValues(2048, 80u);
    const std::vector<double> h2 = randomValues(1024, 81u);
    const std::vector<double> x = randomValues(6000, 82u);
    double sink = 0.0;
    // counts is declared outside the scope so that it can be read after the Scope has ended.
    alloccount::Counts counts;
    {
        // Allocations are counted only for the lifetime of this Scope, which covers streaming and
        // both rewrites.
        alloccount::Scope scope;
        for (size_t t = 0; t < x.size(); ++t)
        {
            if (t == 100)
                std::copy(h1.begin(), h1.end(), engine.workingImpulse());
            // 3011 is not a multiple of B = 64 (47 · 64 = 3008), so this rewrite lands three
            // samples into a block.
            if (t == 3000 + 11)
            {
                // The whole impulse is cleared first, because h2 covers only 1024 of the 2048 taps
                // and h1's tail would otherwise remain.
                std::fill_n(engine.workingImpulse(), 2048, 0.0);
                std::copy(h2.begin(), h2.end(), engine.workingImpulse());
            }
            engine.processSample(x[t]);
            // Summing the outputs, and checking the sum is finite afterwards, makes every output
            // used.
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
        // With 32 blocks, the impulse is 1024 taps for B = 32 and 2048 for B = 64.
        CStreamingConvolver runs(32 * B, 32 * B, B, 0, 0);
        CStreamingConvolver samples(32 * B, 32 * B, B, 0, 0);
        std::mt19937 rng(static_cast<unsigned>(B));
        const std::vector<double> input = randomValues(20000, 11u);
        std::vector<double> out(static_cast<size_t>(B));
        size_t at = 0;
        for (int32_t round = 0; at < input.size(); ++round)
        {
            // Every seventh round, round 0 included, both engines get the same new impulse between
            // runs.
            if (round % 7 == 0)
            {
                const std::vector<double> h = randomValues(static_cast<size_t>(32 * B), static_cast<unsigned>(round));
                std::copy(h.begin(), h.end(), runs.workingImpulse());
                std::copy(h.begin(), h.end(), samples.workingImpulse());
            }
            // count is drawn from 1..framesToBlockEnd() and cut to the input left, so a run never
            // crosses the end of its block.
            const int32_t count = std::min<int32_t>(
                std::uniform_int_distribution<int32_t>(1, runs.framesToBlockEnd())(rng),
                static_cast<int32_t>(input.size() - at));
            // Outputs before the block's end are known ahead of their input.
            std::vector<double> ahead;
            // outputAhead(i) is the output of the i-th sample pushed next. The output of the
            // sample that completes the block is never asked for: with 5 frames to the end and
            // count 5, only i = 1..4 are read.
            for (int32_t i = 1; i < runs.framesToBlockEnd() && i <= count; ++i)
                ahead.push_back(runs.outputAhead(i));
            runs.processRun(input.data() + at, out.data(), count);
            for (int32_t i = 0; i < count; ++i)
            {
                samples.processSample(input[at + static_cast<size_t>(i)]);
                // Outputs are compared exactly, so a run must give bit-for-bit the
                // sample-by-sample results.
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
