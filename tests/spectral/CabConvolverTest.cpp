// The cabinet convolver: slots from the bank, the stereo Width component,
// mix changes settling after 1086 samples, and its impulse at the output.
#include "spectral/CabConvolver.h"

#include "resources/CabinetBank.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

namespace {

// setDecays with all three decays at zero is what makes the convolver produce output at all;
// without it every output stays exactly zero, as NothingComesOutBeforeTheWindowsAreSet shows, so
// every other test builds through this helper.
std::unique_ptr<CCabConvolver> makeCab(int32_t index, int32_t rate, int32_t channel)
{
    auto cab = std::make_unique<CCabConvolver>(index, rate, channel, 1024, 1024, 32, 0);
    cab->setDecays(0.0, 0.0, 0.0, rate);
    return cab;
}

// Each case gives an index and a rate and expects the lo, width and hi slots to point at those
// bank tables. The rate picks the table set: {1, 49999} gives tables 1, 3, 5 and {7, 50000} gives
// 8, 10, 20. The out-of-range indices -1 and 584 still resolve to the listed tables.
TEST(CabConvolver, SlotsReferToTheSelectedBankTables)
{
    struct Case
    {
        int32_t index;
        int32_t rate;
        CCabinetSlots tables;
    };
    const Case cases[] = {
        {8, 44100, {21, 0, 0}},   {8, 96000, {22, 0, 0}},     {583, 48000, {1171, 0, 0}},
        {583, 88200, {1172, 0, 0}}, {-1, 44100, {165, 0, 17}}, {584, 50000, {22, 0, 18}},
        {1, 49999, {1, 3, 5}},    {7, 50000, {8, 10, 20}},
    };
    for (const auto& c : cases)
    {
        const auto cab = makeCab(c.index, c.rate, 0);
        EXPECT_EQ(cab->loSlot().values, cabinetTable(c.tables.lo)) << c.index << " " << c.rate;
        EXPECT_EQ(cab->widthSlot().values, cabinetTable(c.tables.width)) << c.index << " " << c.rate;
        EXPECT_EQ(cab->hiSlot().values, cabinetTable(c.tables.hi)) << c.index << " " << c.rate;
        EXPECT_EQ(cab->loSlot().length, 1024);
        // The slots refer to the bank's own tables rather than holding copies, so comparing the
        // pointers with cabinetTable is the real check.
        EXPECT_FALSE(cab->loSlot().ownsValues());
    }
}

// The two channels share the lo and hi terms and take the width term with opposite signs. With w =
// 0.37, left minus right is 0.74 times the width table at every tap, and the left equals 0.8 lo +
// 0.37 width + 0.6 hi.
TEST(CabConvolver, RightChannelSubtractsTheWidthComponent)
{
    for (int32_t rate : {44100, 96000})
    {
        // Recorded cabinets have no width component: both sides are equal.
        const auto left = makeCab(300, rate, 0);
        const auto right = makeCab(300, rate, 1);
        for (int i = 0; i < 1024; ++i)
            ASSERT_EQ(left->workingImpulse()[i], right->workingImpulse()[i]) << i;

        const auto cab2L = makeCab(1, rate, 0);
        const auto cab2R = makeCab(1, rate, 1);
        const double w = 0.37;
        cab2L->setMix(0.8, w, 0.6);
        cab2R->setMix(0.8, w, 0.6);
        // Rates below 50000 use tables 1, 3 and 5, and the others use 2, 4 and 6, which matches
        // the slot cases for index 1.
        const double* width = cabinetTable(rate < 50000 ? 3 : 4);
        const double* lo = cabinetTable(rate < 50000 ? 1 : 2);
        const double* hi = cabinetTable(rate < 50000 ? 5 : 6);
        for (int i = 0; i < 1024; ++i)
        {
            EXPECT_NEAR(cab2L->workingImpulse()[i] - cab2R->workingImpulse()[i], 2.0 * w * width[i], 1e-15) << i;
            EXPECT_NEAR(cab2L->workingImpulse()[i], 0.8 * lo[i] + w * width[i] + 0.6 * hi[i], 1e-15) << i;
        }
    }
}

// This convolver is built directly, without setDecays. Then 4096 samples of alternating ±0.5 must
// come out exactly zero, not merely small.
TEST(CabConvolver, NothingComesOutBeforeTheWindowsAreSet)
{
    CCabConvolver cab(8, 44100, 0, 1024, 1024, 32, 0);
    for (int i = 0; i < 4096; ++i)
    {
        cab.processSample(i % 3 ? 0.5 : -0.5);
        ASSERT_EQ(cab.getOutput(), 0.0) << i;
    }
}

TEST(CabConvolver, AUnitImpulseComesBackAsTheWorkingImpulse)
{
    // A unit impulse fed at sample 0 must come back as zeros for latency() samples and then as the
    // 1024 working-impulse taps within 1e-12. It must be near zero after that.
    const auto cab = makeCab(8 + 72, 44100, 0);
    const double* h = cab->workingImpulse();
    const int delay = cab->latency();
    std::vector<double> out;
    for (int i = 0; i < delay + 1024 + 10; ++i)
    {
        cab->processSample(i == 0 ? 1.0 : 0.0);
        out.push_back(cab->getOutput());
    }
    for (int i = 0; i < delay; ++i)
        ASSERT_EQ(out[static_cast<size_t>(i)], 0.0) << i;
    for (int i = 0; i < 1024; ++i)
        ASSERT_NEAR(out[static_cast<size_t>(delay + i)], h[i], 1e-12) << i;
    for (int i = delay + 1024; i < delay + 1024 + 10; ++i)
        ASSERT_NEAR(out[static_cast<size_t>(i)], 0.0, 1e-12) << i;
}

// The convolver is first filled with 3000 noise samples so that the old response is still sounding
// when the mix is set to zero.
TEST(CabConvolver, SilentMixIsExactlyZeroAfter1086Samples)
{
    const auto cab = makeCab(2, 48000, 1);
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    for (int i = 0; i < 3000; ++i)
        cab->processSample(dist(rng));
    cab->setMix(0.0, 0.0, 0.0);
    bool nonZeroBefore = false;
    for (int i = 0; i < 3000; ++i)
    {
        cab->processSample(dist(rng));
        // Only the first 1085 outputs after setMix may carry the old response. From the 1086th on,
        // every output must be exactly 0.0.
        if (i < 1086 - 1)
            nonZeroBefore |= cab->getOutput() != 0.0;
        else
            ASSERT_EQ(cab->getOutput(), 0.0) << i;
    }
    EXPECT_TRUE(nonZeroBefore); // the old response fades out partition by partition
}

TEST(CabConvolver, SelectingMixingAndStreamingAllocateNothing)
{
    const auto cab = makeCab(0, 44100, 0);
    alloccount::Scope scope;
    // The index runs 0, 37, …, 555, which is 16 selections. Even indices go with 96000 and odd
    // ones with 44100, so both the rate and the bank table change under the allocation counter.
    for (int32_t index = 0; index < 584; index += 37)
    {
        cab->selectImpulse(index, index % 2 ? 44100 : 96000);
        cab->setMix(0.5, 0.25, 0.75);
        for (int i = 0; i < 64; ++i)
            cab->processSample(0.1 * i);
    }
    EXPECT_EQ(scope.counts().allocations, 0);
}

} // namespace
