// The partitioned convolution, literal and fast, against a direct
// convolution with the same impulse, delayed by 2B - 1 samples.
#include "spectral/StreamingConvolver.h"
#include "spectral/StreamingConvolverReference.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// Reproducible noise: the same seed always gives the same values, uniform in [-1, 1).
std::vector<double> randomValues(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> v(n);
    for (double& value : v)
        value = dist(rng);
    return v;
}

// y[t] = sum_j h[first + j] x[t - delay - j] over the engine's partitions.
template <typename Engine>
double directOutput(const Engine& engine, const std::vector<double>& h, const std::vector<double>& x,
                    long t)
{
    // Uses only the window h[firstOffset, endOffset) of the impulse, shifted by the engine's
    // latency, and counts input before t = 0 as zero. At t = latency, for example, only h[first]
    // x[0] is summed.
    const long first = engine.firstOffset();
    const long length = engine.endOffset() - first;
    double sum = 0.0;
    for (long j = 0; j < length; ++j)
    {
        const long k = t - engine.latency() - j;
        if (k < 0)
            break;
        sum += h[static_cast<size_t>(first + j)] * x[static_cast<size_t>(k)];
    }
    return sum;
}

// Copies h into the engine's working impulse. h must not be longer than the buffer behind that
// pointer.
template <typename Engine>
void load(Engine& engine, const std::vector<double>& h)
{
    std::copy(h.begin(), h.end(), engine.workingImpulse());
}

// The first four constructor arguments, in order.
struct Geometry
{
    int32_t N, impulseLength, B, firstOffset;
};

std::string describe(const Geometry& g)
{
    return "N " + std::to_string(g.N) + ", length " + std::to_string(g.impulseLength) + ", B " +
           std::to_string(g.B) + ", first " + std::to_string(g.firstOffset);
}

// An absolute bound; the input and impulse are both in [-1, 1), which keeps outputs moderate.
constexpr double kTolerance = 1e-9;

template <typename Engine>
class StreamingConvolverTest : public ::testing::Test
{
};

} // namespace

using Engines = ::testing::Types<CStreamingConvolver, CStreamingConvolverReference>;
// Every test below runs once for each of the two engines.
TYPED_TEST_SUITE(StreamingConvolverTest, Engines, ::testing::internal::DefaultNameGenerator);

// Cases include impulses shorter than N and nonzero first offsets. The latency must be 2B - 1, for
// example 127 for B = 64. The input runs 5B + 3 samples past twice the impulse length, so the tail
// leaves the impulse entirely.
TYPED_TEST(StreamingConvolverTest, EqualsDirectConvolutionDelayedByTwoBlocksLessOne)
{
    for (const Geometry g : {Geometry{2048, 2048, 64, 0}, Geometry{1024, 1024, 32, 0}, Geometry{2048, 1024, 64, 512},
                             Geometry{256, 128, 8, 100}})
    {
        SCOPED_TRACE(describe(g));
        TypeParam engine(g.N, g.impulseLength, g.B, g.firstOffset, 0);
        ASSERT_EQ(engine.latency(), 2 * g.B - 1);
        const std::vector<double> h = randomValues(static_cast<size_t>(g.N), 7u);
        const std::vector<double> x = randomValues(static_cast<size_t>(2 * g.impulseLength + 5 * g.B + 3), 8u);
        load(engine, h);

        for (size_t t = 0; t < x.size(); ++t)
        {
            engine.processSample(x[t]);
            const double y = engine.getOutput();
            if (static_cast<int32_t>(t) < engine.latency())
            {
                // Before the latency, the output must be exactly zero.
                ASSERT_EQ(y, 0.0) << "t = " << t; // exactly silent, whatever the input
            }
            else
            {
                ASSERT_NEAR(y, directOutput(engine, h, x, static_cast<long>(t)), kTolerance) << "t = " << t;
            }
        }
    }
}

// A rewritten impulse is picked up partition by partition; from P B + 2 B - 2
// samples after the rewrite on, the output is the new convolution alone,
// wherever in the block the rewrite falls.
TYPED_TEST(StreamingConvolverTest, ImpulseChangeCompletesAfterPartitionsPlusTwoBlocks)
{
    // settle = P B + 2B - 2. With N = 2048 and B = 64, P = 32 gives 2048 + 126 = 2174. With N =
    // 1024 and B = 32, P = 32 gives 1024 + 62 = 1086.
    struct Case
    {
        int32_t N, B, settle;
    };
    for (const Case c : {Case{2048, 64, 2174}, Case{1024, 32, 1086}})
    {
        ASSERT_EQ(TypeParam(c.N, c.N, c.B, 0, 0).partitions() * c.B + 2 * c.B - 2, c.settle);
        const std::vector<double> h1 = randomValues(static_cast<size_t>(c.N), 11u);
        const std::vector<double> h2 = randomValues(static_cast<size_t>(c.N), 12u);
        const std::vector<double> x = randomValues(static_cast<size_t>(4 * c.N + 8 * c.B), 13u);

        // The rewrite is placed at the start, the second sample, the middle and the last sample of
        // a block.
        for (int32_t phase : {0, 1, c.B / 2, c.B - 1})
        {
            SCOPED_TRACE("N " + std::to_string(c.N) + ", change at block position " + std::to_string(phase));
            TypeParam e(c.N, c.N, c.B, 0, 0);
            load(e, h1);
            // The change comes at 1.5 N plus the phase, well after the latency, so every partition
            // already holds h1.
            const long change = static_cast<long>(c.N) + c.N / 2 + phase;
            for (long t = 0; t < change + c.settle + 3 * c.B; ++t)
            {
                if (t == change)
                    load(e, h2);
                e.processSample(x[static_cast<size_t>(t)]);
                const double y = e.getOutput();
                if (t < change)
                {
                    ASSERT_NEAR(y, directOutput(e, h1, x, t), kTolerance) << "t = " << t;
                }
                else if (t == change + c.settle - 1)
                {
                    // One sample before settle, the output must still differ from the new
                    // convolution. That shows the settle bound is tight; samples between change
                    // and settle - 1 are not checked.
                    EXPECT_GT(std::fabs(y - directOutput(e, h2, x, t)), 1e-6) << "still mixing one sample earlier";
                }
                else if (t >= change + c.settle)
                {
                    ASSERT_NEAR(y, directOutput(e, h2, x, t), kTolerance) << "t - change = " << t - change;
                }
            }
        }
    }
}

// Sizes that are not powers of two, or partitions reaching past N, are
// fitted so that the engine is still an exact convolver inside its buffers.
TYPED_TEST(StreamingConvolverTest, FitsUnusableSizesAndStillConvolves)
{
    // The cases cover N not a power of two, partitions reaching past N, a negative offset, B = 1,
    // and all zeros. Every check afterwards uses the engine's own fitted sizes rather than the
    // requested ones.
    for (const Geometry g : {Geometry{1000, 3000, 48, 5000}, Geometry{64, 64, 1, -5}, Geometry{300, 100, 100, 250},
                             Geometry{0, 0, 0, 0}})
    {
        SCOPED_TRACE(describe(g));
        TypeParam engine(g.N, g.impulseLength, g.B, g.firstOffset, 1);
        const int32_t B = engine.blockSize();
        EXPECT_GE(B, 2);
        // B & (B - 1) == 0 holds only for powers of two, and zero, given the B >= 2 check above.
        EXPECT_EQ(B & (B - 1), 0);
        EXPECT_EQ(engine.partitions() & (engine.partitions() - 1), 0);
        EXPECT_GE(engine.firstOffset(), 0);
        EXPECT_EQ(engine.endOffset(), engine.firstOffset() + B * engine.partitions());
        EXPECT_LE(engine.endOffset(), engine.size());

        const std::vector<double> h = randomValues(static_cast<size_t>(engine.size()), 21u);
        // The input runs to three times the fitted window plus two blocks, so the output is
        // checked well past the impulse's full length.
        const std::vector<double> x = randomValues(static_cast<size_t>(3 * (engine.endOffset() + 2 * B)), 22u);
        load(engine, h);
        for (size_t t = 0; t < x.size(); ++t)
        {
            engine.processSample(x[t]);
            ASSERT_NEAR(engine.getOutput(), directOutput(engine, h, x, static_cast<long>(t)), kTolerance) << t;
        }
    }
}

// The impulse rewrite at t = 1000 falls inside the counted scope. Summing into sink keeps every
// output in use, and the final check requires it to be finite.
TYPED_TEST(StreamingConvolverTest, StreamingAndRewritingTheImpulseDoNotAllocate)
{
    TypeParam engine(1024, 1024, 32, 0, 0);
    const std::vector<double> h = randomValues(1024, 31u);
    const std::vector<double> x = randomValues(4096, 32u);
    double sink = 0.0;
    alloccount::Counts counts;
    {
        alloccount::Scope scope;
        for (size_t t = 0; t < x.size(); ++t)
        {
            if (t == 1000)
                load(engine, h);
            engine.processSample(x[t]);
            sink += engine.getOutput();
        }
        counts = scope.counts();
    }
    EXPECT_EQ(counts.allocations, 0);
    EXPECT_TRUE(std::isfinite(sink));
}
