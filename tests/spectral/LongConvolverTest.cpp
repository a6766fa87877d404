// The long convolver against direct convolution, for impulses from one tap
// to hundreds of thousands, in every build of the vector loops; runs of
// samples against sample-by-sample calls; reset; impulses with silent
// stretches; non-finite input; and the spreading of its work over the
// blocks, checked by the work each block boundary reports (never timed).
// The sliced transform it is built on against a direct DFT.
#include "spectral/LongConvolver.h"
#include "spectral/SlicedRealFFT.h"

#include "AllocationCounter.h"
#include "EngineCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace enginecases;

namespace {

double directOutput(const std::vector<double>& h, const std::vector<double>& x, long t)
{
    double sum = 0.0;
    const long length = static_cast<long>(h.size());
    for (long k = 0; k < length && k <= t; ++k)
        sum += h[static_cast<size_t>(k)] * x[static_cast<size_t>(t - k)];
    return sum;
}

// The scale errors are measured against: sum of |h| times the input's peak.
double outputScale(const std::vector<double>& h, const std::vector<double>& x)
{
    double taps = 0.0, peak = 0.0;
    for (double v : h)
        taps += std::fabs(v);
    for (double v : x)
        peak = std::max(peak, std::fabs(v));
    return taps * peak;
}

std::vector<double> stream(CLongConvolver& engine, const std::vector<double>& x)
{
    std::vector<double> y(x.size());
    for (size_t t = 0; t < x.size(); ++t)
        y[t] = engine.process(x[t]);
    return y;
}

// Outputs where something starts: around every boundary between
// partitions (the head's blocks, every level's partitions), where the
// impulse ends, and around the first blocks every level feeds and the
// last ones of the run, plus some picked at random.
std::set<long> telltalePositions(const CLongConvolver& engine, long samples, unsigned seed)
{
    std::set<long> positions;
    auto around = [&](long at) {
        for (long d : {-1L, 0L, 1L, 63L, 64L, 65L})
            if (at + d >= 0 && at + d < samples)
                positions.insert(at + d);
    };
    for (long b = 0; b <= engine.headLength(); b += CLongConvolver::kBlockSize)
        around(b);
    for (int32_t l = 0; l < engine.levels(); ++l)
    {
        const CSlicedPartitionLevel& level = engine.level(l);
        for (int32_t j = 0; j <= level.partitions(); ++j)
            around(level.offset() + static_cast<long>(j) * level.partitionSize());
        const long P = level.partitionSize();
        for (long k = 0; k < 4; ++k)
        {
            around(level.offset() + k * P);
            around((samples / P - k) * P);
        }
    }
    around(engine.length());
    std::mt19937 rng(seed);
    std::uniform_int_distribution<long> any(0, samples - 1);
    for (int32_t i = 0; i < 100; ++i)
        positions.insert(any(rng));
    return positions;
}

// Every output, or only the telltale ones for long impulses, against the
// direct sum.
void expectDirectConvolution(const std::vector<double>& h, unsigned seed)
{
    const int32_t length = static_cast<int32_t>(h.size());
    CLongConvolver engine(h.data(), length);
    int32_t tail = 4 * CLongConvolver::kBlockSize;
    for (int32_t l = 0; l < engine.levels(); ++l)
        tail = std::max(tail, 3 * engine.level(l).partitionSize());
    const std::vector<double> x = randomValues(static_cast<size_t>(length + tail), seed);
    const std::vector<double> y = stream(engine, x);
    const double tolerance = kRelative * outputScale(h, x);
    if (static_cast<long>(length) * static_cast<long>(x.size()) <= 20'000'000L)
    {
        for (long t = 0; t < static_cast<long>(x.size()); ++t)
            ASSERT_NEAR(y[static_cast<size_t>(t)], directOutput(h, x, t), tolerance) << "t = " << t;
        return;
    }
    for (long t : telltalePositions(engine, static_cast<long>(x.size()), seed))
        ASSERT_NEAR(y[static_cast<size_t>(t)], directOutput(h, x, t), tolerance) << "t = " << t;
}

std::vector<double> sparseImpulse(int32_t length, const std::vector<std::pair<int32_t, int32_t>>& stretches,
                                  unsigned seed)
{
    std::vector<double> h(static_cast<size_t>(length), 0.0);
    for (const auto& s : stretches)
    {
        const std::vector<double> v = randomValues(static_cast<size_t>(s.second - s.first), seed++);
        std::copy(v.begin(), v.end(), h.begin() + s.first);
    }
    return h;
}

} // namespace

TEST(LongConvolverTest, EqualsDirectConvolution)
{
    for (const int32_t length : {1, 2, 63, 64, 65, 1024, 2048, 2049, 3000, 8193, 24000})
    {
        SCOPED_TRACE("length " + std::to_string(length));
        expectDirectConvolution(randomValues(static_cast<size_t>(length), static_cast<unsigned>(length)), 1u);
    }
}

// Every build of the transforms and sums (they round differently) on
// impulses that reach two levels.
TEST(LongConvolverTest, EqualsDirectConvolutionInEveryBuildOfTheLoops)
{
    for (const Loops loops : {Loops::Widest, Loops::Wide, Loops::Portable})
    {
        SCOPED_TRACE(loopsName(loops));
        WideVectorsChoice choice(loops);
        for (const int32_t length : {2049, 10000})
            expectDirectConvolution(randomValues(static_cast<size_t>(length), 2u), 3u);
    }
}

// 300 000 taps: four levels, their largest partitions 65 536 taps; the
// outputs around every boundary, checked one by one.
TEST(LongConvolverTest, EqualsDirectConvolutionForALongImpulse)
{
    const std::vector<double> h = randomValues(300000, 4u);
    CLongConvolver engine(h.data(), static_cast<int32_t>(h.size()));
    ASSERT_EQ(engine.levels(), 4);
    EXPECT_EQ(engine.level(3).partitionSize(), 65536);
    expectDirectConvolution(h, 5u);
}

// Silent stretches: partitions that are all zero are left out, levels with
// none live are not built, and the output is still the whole convolution.
TEST(LongConvolverTest, LeavesSilentPartitionsOut)
{
    {
        const std::vector<double> h = sparseImpulse(200020, {{0, 100}, {200000, 200020}}, 6u);
        CLongConvolver engine(h.data(), static_cast<int32_t>(h.size()));
        ASSERT_EQ(engine.levels(), 1);
        EXPECT_EQ(engine.level(0).partitionSize(), 65536);
        EXPECT_EQ(engine.level(0).partitions(), 2);
        EXPECT_EQ(engine.level(0).livePartitions(), 1);
        expectDirectConvolution(h, 7u);
    }
    {
        // Live partitions on both sides of silent ones within a level, and
        // a head that is silent.
        const std::vector<double> h = sparseImpulse(30000, {{2500, 2600}, {7000, 7100}, {20000, 20001}}, 8u);
        CLongConvolver engine(h.data(), static_cast<int32_t>(h.size()));
        ASSERT_EQ(engine.levels(), 2);
        EXPECT_EQ(engine.level(0).livePartitions(), 2);
        EXPECT_EQ(engine.level(1).livePartitions(), 1);
        expectDirectConvolution(h, 9u);
    }
    {
        const std::vector<double> h(100000, 0.0);
        CLongConvolver engine(h.data(), static_cast<int32_t>(h.size()));
        EXPECT_EQ(engine.levels(), 0);
        const std::vector<double> y = stream(engine, randomValues(20000, 10u));
        EXPECT_TRUE(std::all_of(y.begin(), y.end(), [](double v) { return v == 0.0; }));
    }
}

// Runs of any length from any point of the blocks, strided as the
// amplifier's stereo buffers are, give bit for bit the outputs of
// process(), in every build of the loops.
TEST(LongConvolverTest, RunsEqualSampleBySample)
{
    for (const Loops loops : {Loops::Widest, Loops::Wide, Loops::Portable})
    {
        WideVectorsChoice choice(loops);
        for (const int32_t length : {300, 24000})
        {
            for (const int32_t stride : {1, 2, 3})
            {
                SCOPED_TRACE(loopsName(loops) + ", length " + std::to_string(length) + ", stride " +
                             std::to_string(stride));
                const std::vector<double> h = randomValues(static_cast<size_t>(length), 11u);
                CLongConvolver runs(h.data(), length), samples(h.data(), length);
                const std::vector<double> x = randomValues(40000, 12u);
                std::mt19937 rng(static_cast<unsigned>(length + stride));
                std::uniform_int_distribution<int32_t> runLength(1, 64);
                std::vector<double> buffer;
                size_t at = 0;
                for (int32_t round = 0; at < x.size(); ++round)
                {
                    // Mostly the amplifier's runs, now and then a long one.
                    const int32_t wanted = round % 50 == 49 ? 200 : runLength(rng);
                    const int32_t count = std::min<int32_t>(wanted, static_cast<int32_t>(x.size() - at));
                    buffer.assign(static_cast<size_t>(count) * stride, -1.0);
                    for (int32_t i = 0; i < count; ++i)
                        buffer[static_cast<size_t>(i) * stride] = x[at + static_cast<size_t>(i)];
                    runs.processRun(buffer.data(), count, stride);
                    for (int32_t i = 0; i < count; ++i)
                    {
                        const double expected = samples.process(x[at + static_cast<size_t>(i)]);
                        ASSERT_EQ(buffer[static_cast<size_t>(i) * stride], expected) << at + static_cast<size_t>(i);
                        // The gaps between strided samples stay untouched.
                        for (int32_t gap = 1; gap < stride && i + 1 < count; ++gap)
                            ASSERT_EQ(buffer[static_cast<size_t>(i) * stride + static_cast<size_t>(gap)], -1.0);
                    }
                    at += static_cast<size_t>(count);
                }
            }
        }
    }
}

// After reset the engine is a fresh one: same outputs bit for bit, with the
// history gone. Streaming and resetting allocate nothing.
TEST(LongConvolverTest, ResetRestartsFromSilenceWithoutAllocating)
{
    const std::vector<double> h = randomValues(40000, 13u);
    CLongConvolver used(h.data(), static_cast<int32_t>(h.size()));
    CLongConvolver fresh(h.data(), static_cast<int32_t>(h.size()));
    const std::vector<double> before = randomValues(50000 + 17, 14u);
    const std::vector<double> x = randomValues(60000, 15u);
    const std::vector<double> expected = stream(fresh, x);
    std::vector<double> y(x.size());
    std::vector<double> run(before.begin(), before.begin() + 100);
    alloccount::Counts counts;
    {
        alloccount::Scope scope;
        for (double v : before)
            used.process(v);
        used.processRun(run.data(), 100, 1);
        used.reset();
        for (size_t t = 0; t < x.size(); ++t)
            y[t] = used.process(x[t]);
        counts = scope.counts();
    }
    for (size_t t = 0; t < x.size(); ++t)
        ASSERT_EQ(y[t], expected[t]) << t;
    if (alloccount::countsAllocations())
    {
        EXPECT_EQ(counts.allocations, 0);
    }
    if (alloccount::countsLocks())
    {
        EXPECT_EQ(counts.locks, 0);
    }
}

// A not-a-number or infinite input spoils the outputs within its reach and
// no more: once the impulse's length and one block of the largest level
// have passed, the output is that of the same input with a zero in its
// place.
TEST(LongConvolverTest, NonFiniteInputSpoilsOnlyItsOwnReach)
{
    const std::vector<double> h = randomValues(24000, 16u);
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    {
        CLongConvolver spoiled(h.data(), 24000), clean(h.data(), 24000);
        int32_t reach = 0, largest = 0;
        for (int32_t l = 0; l < clean.levels(); ++l)
        {
            const CSlicedPartitionLevel& level = clean.level(l);
            reach = std::max(reach, level.offset() + level.partitions() * level.partitionSize());
            largest = std::max(largest, level.partitionSize());
        }
        std::vector<double> x = randomValues(60000, 17u);
        const size_t at = 9000 + 5;
        x[at] = 0.0;
        const double tolerance = kRelative * outputScale(h, x);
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
            else if (t >= at + static_cast<size_t>(reach + largest))
            {
                ASSERT_NEAR(ys, yc, tolerance) << t;
            }
        }
    }
}

// The work of a block boundary, as the engine reports it: one slice of each
// level, each slice about its share of its level's job, no transform
// larger than 2048 points at any boundary, and no boundary far above the
// mean, so that the work of the large transforms and sums is spread over
// the blocks instead of landing on a few. Over one whole cycle of the
// largest level, after every level has started working.
TEST(LongConvolverTest, SpreadsItsWorkEvenlyOverTheBlocks)
{
    for (const int32_t length : {24000, 300000, 1200000})
    {
        SCOPED_TRACE("length " + std::to_string(length));
        const std::vector<double> h = randomValues(static_cast<size_t>(length), 18u);
        CLongConvolver engine(h.data(), length);
        double sliceBound = 0.0, meanBoundary = 0.0;
        int32_t cycle = CLongConvolver::kBlockSize;
        for (int32_t l = 0; l < engine.levels(); ++l)
        {
            const CSlicedPartitionLevel& level = engine.level(l);
            const double share = level.jobCost() / level.slices();
            EXPECT_LE(level.largestSliceCost(), 1.5 * share) << "level " << l;
            sliceBound += level.largestSliceCost();
            meanBoundary += share;
            cycle = std::max(cycle, level.partitionSize());
        }
        std::vector<double> run(CLongConvolver::kBlockSize);
        std::mt19937 rng(19u);
        std::uniform_real_distribution<double> any(-1.0, 1.0);
        auto block = [&] {
            for (double& v : run)
                v = any(rng);
            engine.processRun(run.data(), CLongConvolver::kBlockSize, 1);
        };
        for (int32_t t = 0; t < 2 * cycle; t += CLongConvolver::kBlockSize)
            block();
        double worst = 0.0, total = 0.0;
        int32_t largestTransform = 0, idle = 0;
        const int32_t blocks = cycle / CLongConvolver::kBlockSize;
        for (int32_t b = 0; b < blocks; ++b)
        {
            block();
            const CLongConvolver::SBlockWork& work = engine.lastBlockWork();
            worst = std::max(worst, work.cost);
            total += work.cost;
            largestTransform = std::max(largestTransform, work.largestTransform);
            idle += work.items == 0 ? 1 : 0;
        }
        EXPECT_LE(worst, sliceBound + 1e-9);
        EXPECT_LE(worst, 1.5 * meanBoundary);
        EXPECT_NEAR(total / blocks, meanBoundary, 1e-6 * meanBoundary);
        EXPECT_GT(largestTransform, 0);
        EXPECT_LE(largestTransform, 2048);
        EXPECT_EQ(idle, 0);
    }
}

TEST(LongConvolverTest, RefusesImpulsesItCannotConvolve)
{
    const std::vector<double> h(16, 1.0);
    EXPECT_THROW(CLongConvolver(h.data(), 0), std::invalid_argument);
    EXPECT_THROW(CLongConvolver(h.data(), -5), std::invalid_argument);
    EXPECT_THROW(CLongConvolver(nullptr, 16), std::invalid_argument);
    EXPECT_THROW(CLongConvolver(h.data(), CLongConvolver::kMaxLength + 1), std::invalid_argument);
}

// The sliced transform alone, every step run in order: bins against a
// direct DFT, the inverse giving the samples back, in every build.
TEST(SlicedRealFFTTest, EqualsTheDirectTransform)
{
    constexpr double kPi = 3.141592653589793238462643383279502884;
    for (const Loops loops : {Loops::Widest, Loops::Wide, Loops::Portable})
    {
        WideVectorsChoice choice(loops);
        for (const int32_t F : {512, 2048, 8192, 65536})
        {
            SCOPED_TRACE(loopsName(loops) + ", F " + std::to_string(F));
            CSlicedRealFFT fft(F);
            const std::vector<double> x = randomValues(static_cast<size_t>(F), static_cast<unsigned>(F));
            std::vector<double> re(static_cast<size_t>(fft.stride()), 1.0), im(re.size(), 1.0);
            fft.forward(x.data(), re.data(), im.data());
            const int32_t n = F / 2;
            for (const int32_t k : {0, 1, 2, 3, 17, n / 3, n / 2 - 1, n / 2, n / 2 + 1, n - 1, n})
            {
                std::complex<long double> sum = 0.0L;
                for (int32_t j = 0; j < F; ++j)
                    sum += static_cast<long double>(x[static_cast<size_t>(j)]) *
                           std::polar(1.0L, -2.0L * static_cast<long double>(kPi) *
                                                static_cast<long double>(static_cast<int64_t>(j) * k % F) / F);
                const size_t at = static_cast<size_t>(fft.binIndex(k));
                EXPECT_NEAR(re[at], static_cast<double>(sum.real()), 1e-12 * F) << "bin " << k;
                EXPECT_NEAR(im[at], static_cast<double>(sum.imag()), 1e-12 * F) << "bin " << k;
            }
            // Every bin has a place of its own, and the padding is zero.
            std::set<int32_t> places;
            for (int32_t k = 0; k <= n; ++k)
                places.insert(fft.binIndex(k));
            EXPECT_EQ(places.size(), static_cast<size_t>(n + 1));
            EXPECT_EQ(*places.rbegin(), n);
            for (size_t i = static_cast<size_t>(n + 1); i < re.size(); ++i)
                ASSERT_TRUE(re[i] == 0.0 && im[i] == 0.0);
            std::vector<double> back(static_cast<size_t>(F));
            fft.inverse(re.data(), im.data(), back.data());
            for (size_t j = 0; j < back.size(); ++j)
                ASSERT_NEAR(back[j], x[j], 1e-13) << j;
        }
    }
}
