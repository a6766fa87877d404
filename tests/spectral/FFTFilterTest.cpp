// The spectral filter: sampling a transfer function on the FFT bins,
// finishing the design into a truncated impulse, the window and gain that
// make the working impulse, and streaming through it.
#include "spectral/FFTFilter.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using Complex = std::complex<double>;
using LongComplex = std::complex<long double>;
// This is π in long double, so the reference response is computed more precisely than the filter
// under test.
constexpr long double kPi = 3.141592653589793238462643383279502884L;
constexpr int32_t kN = 2048;
constexpr int32_t kRate = 44100;

// Only the coefficients listed are written. The other b and a entries keep whatever a
// default-built CRationalDesign holds.
CRationalDesign makeDesign(bool quartic, std::vector<double> b, std::vector<double> a, double gain)
{
    CRationalDesign d;
    d.quartic = quartic;
    for (size_t j = 0; j < b.size(); ++j)
        d.b[j] = b[j];
    for (size_t j = 0; j < a.size(); ++j)
        d.a[j] = a[j];
    d.gain = gain;
    return d;
}

// Stage type 0 for a guitar: a shelf from 1000/3125 to 1000/2625.
const CRationalDesign kShelf = makeDesign(false, {1000.0, 1.5}, {3125.0, 2.4375}, 1.75);
// b0 is zero, so this design has no DC numerator term.
const CRationalDesign kCubic = makeDesign(false, {0.0, 2.2e-3, 1.1e-7, 4e-13}, {1.0, 3.3e-3, 2.5e-7, 6e-12}, 2.65);
const CRationalDesign kQuartic =
    makeDesign(true, {0.3, 1e-3, 2e-7, 3e-12, 1e-17}, {1.0, 2e-3, 5e-7, 4e-12, 2e-17}, 1.5);
// The fourth-order terms are present but a cubic design must ignore them.
const CRationalDesign kCubicWithSpareTerms =
    makeDesign(false, {0.3, 1e-3, 2e-7, 3e-12, 1e-17}, {1.0, 2e-3, 5e-7, 4e-12, 2e-17}, 1.5);

// H(i omega) by Horner's rule in extended precision.
LongComplex referenceResponse(const CRationalDesign& d, long double omega)
{
    // The quartic flag alone decides whether b[4] and a[4] take part, which is what
    // kCubicWithSpareTerms relies on. Horner's rule runs from the highest degree down to j = 0.
    const int degree = d.quartic ? 4 : 3;
    const LongComplex s(0.0L, omega);
    LongComplex num = 0.0L, den = 0.0L;
    for (int j = degree; j >= 0; --j)
    {
        num = num * s + static_cast<long double>(d.b[j]);
        den = den * s + static_cast<long double>(d.a[j]);
    }
    return num / den;
}

// This is the angular frequency of bin k. For example, k = 1 at 44100 Hz with n = 2048 gives
// 2π·44100/2048 ≈ 135.3 rad/s.
long double binOmega(int32_t k, int32_t sampleRate, int32_t n)
{
    return 2.0L * kPi * static_cast<long double>(k) * static_cast<long double>(sampleRate) /
           static_cast<long double>(n);
}

// Only bins 0 to N/2−1 are evaluated here. The N/2 bin and the conjugate upper half are filled by
// the filter itself, as EvaluateBinSamplesTheTransferFunction checks.
void sampleAllBins(CFFTFilter& filter, const CRationalDesign& d, int32_t sampleRate)
{
    for (int32_t k = 0; k < filter.size() / 2; ++k)
        filter.evaluateBin(k, d, filter.size(), sampleRate);
}

std::vector<double> designed(const CFFTFilter& filter)
{
    const CImpulseTable& t = filter.designedImpulse();
    return std::vector<double>(t.values, t.values + t.length);
}

std::vector<double> working(const CFFTFilter& filter)
{
    return std::vector<double>(filter.workingImpulse(), filter.workingImpulse() + filter.size());
}

std::vector<double> randomValues(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> v(n);
    for (double& value : v)
        value = dist(rng);
    return v;
}

// A false return from stageDesign for stage type 0 means the network designs are absent, and the
// design test then skips.
bool networkDesignsAvailable()
{
    CRationalDesign probe;
    return stageDesign(0, 0, probe);
}

class FFTFilterTest : public testing::Test
{
protected:
    // The fixture's filter is a Stage of size kN at 44100 Hz on channel 0, shared by every TEST_F
    // test in this file.
    CFFTFilter filter{CFFTFilter::Kind::Stage, kRate, 0, kN, kN, 64, 0};
};

} // namespace

TEST_F(FFTFilterTest, EvaluateBinSamplesTheTransferFunction)
{
    struct Case
    {
        const char* name;
        const CRationalDesign& design;
    };
    for (const Case c : {Case{"shelf", kShelf}, Case{"cubic", kCubic}, Case{"quartic", kQuartic},
                         Case{"cubic with spare terms", kCubicWithSpareTerms}})
    {
        SCOPED_TRACE(c.name);
        sampleAllBins(filter, c.design, kRate);
        const Complex* response = filter.designResponse();
        for (int32_t k = 1; k < kN / 2; ++k)
        {
            // The stored response is the transfer function scaled by 4e-4. The tolerance is
            // relative to |H|, so bins with a small response are held just as tightly.
            const LongComplex h = 4e-4L * referenceResponse(c.design, binOmega(k, kRate, kN));
            const double tolerance = 1e-12 * static_cast<double>(std::abs(h));
            ASSERT_NEAR(response[k].real(), static_cast<double>(h.real()), tolerance) << "bin " << k;
            ASSERT_NEAR(response[k].imag(), static_cast<double>(h.imag()), tolerance) << "bin " << k;
            // Exact equality with the conjugate shows that the upper bins are written as mirrors,
            // not evaluated separately.
            ASSERT_EQ(response[kN - k], std::conj(response[k])) << "bin " << k;
        }
        // Bin 0 keeps only the real part of H(0); bin N/2 holds the
        // imaginary part of H at half the sample rate.
        const LongComplex dc = referenceResponse(c.design, 0.0L);
        const LongComplex nyquist = referenceResponse(c.design, kPi * kRate);
        EXPECT_NEAR(response[0].real(), static_cast<double>(4e-4L * dc.real()), 1e-18);
        EXPECT_EQ(response[0].imag(), 0.0);
        EXPECT_NEAR(response[kN / 2].real(), static_cast<double>(4e-4L * nyquist.imag()), 1e-18);
        EXPECT_EQ(response[kN / 2].imag(), 0.0);
    }
    sampleAllBins(filter, kShelf, kRate);
    // For the shelf, DC is b0/a0 = 1000/3125, so bin 0 holds 4e-4 · 0.32 = 1.28e-4.
    EXPECT_DOUBLE_EQ(filter.designResponse()[0].real(), 4e-4 * 1000.0 / 3125.0);
}

TEST_F(FFTFilterTest, DenominatorThatVanishesGivesNotANumber)
{
    // a0 = 0: only H(0) is undefined, yet it spreads over the whole impulse.
    const CRationalDesign atDc = makeDesign(false, {1.0, 0.0}, {0.0, 1e-3}, 1.75);
    sampleAllBins(filter, atDc, kRate);
    EXPECT_TRUE(std::isnan(filter.designResponse()[0].real()));
    for (int32_t k = 1; k < kN / 2; ++k)
        ASSERT_TRUE(std::isfinite(std::abs(filter.designResponse()[k]))) << k;
    // finishDesign turns the single NaN bin into NaN across all first-half taps. The second half
    // is still forced to exactly zero.
    filter.finishDesign(kN, atDc.gain);
    const std::vector<double> impulse = designed(filter);
    for (int32_t i = 0; i < kN / 2; ++i)
        ASSERT_TRUE(std::isnan(impulse[static_cast<size_t>(i)])) << i;
    for (int32_t i = kN / 2; i < kN; ++i)
        ASSERT_EQ(impulse[static_cast<size_t>(i)], 0.0) << i;

    // With no denominator coefficients given, bin 5 comes out NaN in both its real and imaginary
    // parts.
    const CRationalDesign none = makeDesign(false, {1.0, 1.0}, {}, 1.0);
    sampleAllBins(filter, none, kRate);
    EXPECT_TRUE(std::isnan(filter.designResponse()[5].real()));
    EXPECT_TRUE(std::isnan(filter.designResponse()[5].imag()));
}

// The inverse is left unnormalized and reads bins 0..N/2; the DC bin
// carries bin N/2's value as its imaginary part, so both end up as the
// difference of the two. Checked against a direct inverse DFT.
TEST_F(FFTFilterTest, FinishDesignKeepsTheFirstHalfOfTheInverse)
{
    for (const CRationalDesign* d : {&kCubic, &kQuartic})
    {
        sampleAllBins(filter, *d, kRate);
        const std::vector<Complex> response(filter.designResponse(), filter.designResponse() + kN);
        filter.finishDesign(kN, d->gain);
        const std::vector<double> impulse = designed(filter);

        // The DC bin's real part minus the N/2 value is what the inverse reads for both bin 0 and
        // bin N/2.
        const double packed = response[0].real() - response[kN / 2].real();
        std::vector<Complex> w(kN);
        for (int32_t m = 0; m < kN; ++m)
            w[static_cast<size_t>(m)] = std::polar(1.0, 2.0 * static_cast<double>(kPi) * m / kN);
        for (int32_t i = 0; i < kN / 2; ++i)
        {
            // Together, bins 0 and N/2 contribute packed · (1 + (−1)^i). That is twice the packed
            // value on even taps and nothing on odd taps. Each bin from 1 to N/2−1 adds twice its
            // real part, for its conjugate twin.
            double sum = packed * (1.0 + ((i % 2 == 0) ? 1.0 : -1.0));
            for (int32_t k = 1; k < kN / 2; ++k)
                sum += 2.0 * (response[static_cast<size_t>(k)] * w[static_cast<size_t>((i * k) % kN)]).real();
            // The sum is unnormalized and scaled by the design's gain, which is why it is compared
            // against gain · sum.
            ASSERT_NEAR(impulse[static_cast<size_t>(i)], d->gain * sum, 1e-12) << "tap " << i;
        }
        for (int32_t i = kN / 2; i < kN; ++i)
            ASSERT_EQ(impulse[static_cast<size_t>(i)], 0.0) << "tap " << i;
    }
}

TEST_F(FFTFilterTest, WorkingImpulseIsWindowTimesGainTimesDesign)
{
    sampleAllBins(filter, kCubic, kRate);
    filter.finishDesign(kN, kCubic.gain);
    // The window is taken with the rate passed to setDecay (48000), not the filter's 44100. For
    // example, tap 16 gets exp(−16·3000/48000) = exp(−1) ≈ 0.368.
    filter.setDecay(3000.0, 48000);
    filter.setOutputGain(0.5);
    const std::vector<double> impulse = designed(filter);
    for (int32_t i = 0; i < kN; ++i)
    {
        const double window = std::exp(-static_cast<double>(i) * 3000.0 / 48000.0);
        ASSERT_DOUBLE_EQ(filter.workingImpulse()[i], window * 0.5 * impulse[static_cast<size_t>(i)]) << i;
    }
}

// "LG" bypasses the transform: one tap of the knob value, nothing else,
// whatever was designed before.
TEST_F(FFTFilterTest, PlainGainNetworkIsASingleTap)
{
    sampleAllBins(filter, kCubic, kRate);
    filter.finishDesign(kN, kCubic.gain);
    // Gain network type 6 replaces the earlier cubic design completely. The designed impulse
    // becomes 0.5 at tap 0 and zero everywhere else.
    filter.designGainNetwork(6, 0, 0.5, kRate);
    std::vector<double> expected(kN, 0.0);
    expected[0] = 0.5;
    EXPECT_EQ(designed(filter), expected);

    // Decay 0 makes the window 1 at every tap, so the working impulse equals the designed one.
    filter.setDecay(0.0, kRate);
    EXPECT_EQ(working(filter), expected);
    for (int32_t t = 0; t < 3 * kN; ++t)
    {
        filter.processSample(t == 0 ? 1.0 : 0.0);
        // A unit input must reappear as 0.5 exactly at latency() and as zero at every other sample
        // for 3N samples.
        ASSERT_NEAR(filter.getOutput(), t == filter.latency() ? 0.5 : 0.0, 1e-15) << "t = " << t;
    }
}

TEST(FFTFilterKindsTest, SilentUntilTheFirstSetDecay)
{
    const std::vector<double> x = randomValues(2 * kN, 41u);
    for (const CFFTFilter::Kind kind : {CFFTFilter::Kind::Stage, CFFTFilter::Kind::GainNetwork,
                                        CFFTFilter::Kind::Coupling, CFFTFilter::Kind::ToneStack})
    {
        SCOPED_TRACE(static_cast<int>(kind));
        CFFTFilter f(kind, kRate, 1, kN, kN, 64, 0);
        // A single 0.5 tap is never silent, so any zero output before setDecay comes from the
        // missing window, not from the design.
        f.designGainNetwork(6, 0, 0.5, kRate); // a design that is never silent
        for (double v : x)
        {
            f.processSample(v);
            ASSERT_EQ(f.getOutput(), 0.0);
        }
        f.setDecay(0.0, kRate);
        // After setDecay(0), the working impulse equals the designed one for each kind.
        EXPECT_EQ(working(f), designed(f));
        double energy = 0.0;
        for (double v : x)
        {
            f.processSample(v);
            energy += f.getOutput() * f.getOutput();
        }
        EXPECT_GT(energy, 0.0);
    }
}

TEST_F(FFTFilterTest, StreamsItsWorkingImpulse)
{
    sampleAllBins(filter, kQuartic, kRate);
    filter.finishDesign(kN, kQuartic.gain);
    filter.setDecay(0.0, kRate);
    const std::vector<double> h = working(filter);
    const std::vector<double> x = randomValues(static_cast<size_t>(kN + 600), 51u);
    for (size_t t = 0; t < x.size(); ++t)
    {
        filter.processSample(x[t]);
        double expected = 0.0;
        const long delayed = static_cast<long>(t) - filter.latency();
        // Direct convolution with the working impulse delayed by latency(). The second bound stops
        // at the first input sample, so the first outputs sum fewer than N terms.
        for (long j = 0; j < kN && delayed - j >= 0; ++j)
            expected += h[static_cast<size_t>(j)] * x[static_cast<size_t>(delayed - j)];
        ASSERT_NEAR(filter.getOutput(), expected, 1e-12) << "t = " << t;
    }
}

// Out-of-range selectors leave the designed impulse alone but still
// rebuild the working impulse from it.
TEST_F(FFTFilterTest, UnknownTypesOnlyRebuild)
{
    // The decay is set once up front, so a later design call can rebuild the working impulse.
    filter.setDecay(0.0, kRate);
    const std::vector<std::function<void(CFFTFilter&)>> calls = {
        [](CFFTFilter& f) { f.designStage(5, 0, kRate); },
        [](CFFTFilter& f) { f.designStage(7, 1, kRate); },
        [](CFFTFilter& f) { f.designStage(13, 0, kRate); },
        [](CFFTFilter& f) { f.designStage(-1, 0, kRate); },
        [](CFFTFilter& f) { f.designGainNetwork(7, 0, 0.5, kRate); },
        [](CFFTFilter& f) { f.designCoupling(3, 0, kRate); },
        [](CFFTFilter& f) { f.designToneStack(15, 0, 0.5, 0.5, 0.5, 1.0, kRate); },
    };
    for (size_t i = 0; i < calls.size(); ++i)
    {
        SCOPED_TRACE("call " + std::to_string(i));
        sampleAllBins(filter, i % 2 ? kCubic : kQuartic, kRate);
        // finishDesign alone leaves the working impulse stale, which the ASSERT_NE below confirms
        // before each unknown selector is tried.
        filter.finishDesign(kN, 1.0); // designed, not yet rebuilt
        const std::vector<double> before = designed(filter);
        ASSERT_NE(working(filter), before);
        calls[i](filter);
        EXPECT_EQ(designed(filter), before);
        EXPECT_EQ(working(filter), before);
    }
}

// Each design operation is its network's rational function sampled on
// every bin and finished with the network's gain; each kind starts from
// its documented initial design.
TEST(FFTFilterDesignTest, DesignOperationsSampleTheirNetworks)
{
    if (!networkDesignsAvailable())
        GTEST_SKIP() << "needs the network designs of RationalDesign.h";

    struct Case
    {
        std::string name;
        std::function<bool(CRationalDesign&)> network;
        std::function<void(CFFTFilter&)> design;
    };
    std::vector<Case> cases;
    for (int32_t type : {0, 3, 4, 8, 12})
        cases.push_back({"stage " + std::to_string(type), [=](CRationalDesign& d) { return stageDesign(type, 1, d); },
                         [=](CFFTFilter& f) { f.designStage(type, 1, kRate); }});
    for (uint32_t type = 0; type < 6; ++type)
        cases.push_back({"gain network " + std::to_string(type),
                         [=](CRationalDesign& d) { return gainNetworkDesign(type, 0, 0.3, d); },
                         [=](CFFTFilter& f) { f.designGainNetwork(type, 0, 0.3, kRate); }});
    for (uint32_t type = 0; type < 3; ++type)
        cases.push_back({"coupling " + std::to_string(type),
                         [=](CRationalDesign& d) { return couplingDesign(type, 0, d); },
                         [=](CFFTFilter& f) { f.designCoupling(type, 0, kRate); }});
    for (uint32_t model = 0; model < 15; ++model)
        cases.push_back({"tone stack " + std::to_string(model),
                         [=](CRationalDesign& d) { return toneStackDesign(model, 0, 0.7, 0.4, 0.2, 1.3, d); },
                         [=](CFFTFilter& f) { f.designToneStack(model, 0, 0.7, 0.4, 0.2, 1.3, kRate); }});

    CFFTFilter viaDesign(CFFTFilter::Kind::Stage, kRate, 0, kN, kN, 64, 0);
    CFFTFilter viaBins(CFFTFilter::Kind::Stage, kRate, 0, kN, kN, 64, 0);
    // Only viaDesign gets a decay, so only its working impulse is rebuilt by the design calls.
    // viaBins is compared through its designed impulse alone.
    viaDesign.setDecay(0.0, kRate);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CRationalDesign d;
        ASSERT_TRUE(c.network(d));
        sampleAllBins(viaBins, d, kRate);
        viaBins.finishDesign(kN, d.gain);
        c.design(viaDesign);
        EXPECT_EQ(designed(viaDesign), designed(viaBins));
        EXPECT_EQ(working(viaDesign), designed(viaBins));
    }

    struct Initial
    {
        CFFTFilter::Kind kind;
        std::function<void(CFFTFilter&)> design;
    };
    for (const Initial& initial :
         {Initial{CFFTFilter::Kind::Stage, [](CFFTFilter& f) { f.designStage(0, 0, kRate); }},
          Initial{CFFTFilter::Kind::GainNetwork, [](CFFTFilter& f) { f.designGainNetwork(0, 0, 1.0, kRate); }},
          Initial{CFFTFilter::Kind::Coupling, [](CFFTFilter& f) { f.designCoupling(0, 0, kRate); }},
          Initial{CFFTFilter::Kind::ToneStack,
                  [](CFFTFilter& f) { f.designToneStack(0, 0, 0.3, 0.6, 0.9, 1.0, kRate); }}})
    {
        SCOPED_TRACE(static_cast<int>(initial.kind));
        // The three trailing constructor values match the tone-stack knobs in the ToneStack
        // initial design call. Each kind's constructed design must equal its initial design
        // applied to viaBins.
        CFFTFilter built(initial.kind, kRate, 0, kN, kN, 64, 0, 0.3, 0.6, 0.9);
        initial.design(viaBins);
        EXPECT_EQ(designed(built), designed(viaBins));
    }
}

TEST(FFTFilterDesignTest, DesigningAndStreamingDoNotAllocate)
{
    CFFTFilter stage(CFFTFilter::Kind::Stage, kRate, 0, kN, kN, 64, 0);
    CFFTFilter gain(CFFTFilter::Kind::GainNetwork, kRate, 0, kN, kN, 64, 0);
    CFFTFilter coupling(CFFTFilter::Kind::Coupling, kRate, 1, kN, kN, 64, 0);
    CFFTFilter tone(CFFTFilter::Kind::ToneStack, kRate, 1, kN, kN, 64, 0, 0.5, 0.5, 0.5);
    const std::vector<double> x = randomValues(4096, 61u);
    double sink = 0.0;
    alloccount::Counts counts;
    {
        alloccount::Scope scope;
        // Window and output gain are set inside the counting scope, so they must not allocate
        // either.
        for (CFFTFilter* f : {&stage, &gain, &coupling, &tone})
        {
            f->setDecay(0.0, kRate);
            f->setOutputGain(1.0);
        }
        // Each loop runs one selector past the valid range (−1 and 13, 6 and 7, 3, 15), so the
        // unknown-type path is counted too.
        for (int32_t type = -1; type < 14; ++type)
            stage.designStage(type, 1, kRate);
        for (uint32_t type = 0; type < 8; ++type)
            gain.designGainNetwork(type, 0, 0.25, kRate);
        for (uint32_t type = 0; type < 4; ++type)
            coupling.designCoupling(type, 1, kRate);
        for (uint32_t model = 0; model < 16; ++model)
            tone.designToneStack(model, model % 2, 0.1, 0.9, 0.5, 2.0, 48000);
        for (double v : x)
        {
            // The four filters are chained, each output feeding the next. sink sums the chain's
            // output, which must not be infinite.
            for (CFFTFilter* f : {&stage, &gain, &coupling, &tone})
            {
                f->processSample(v);
                v = f->getOutput();
            }
            sink += v;
        }
        counts = scope.counts();
    }
    EXPECT_EQ(counts.allocations, 0);
    EXPECT_FALSE(std::isinf(sink));
}

// Sizes the filter cannot use are fitted, and calls for other sizes or
// bins outside [0, N/2) change nothing.
TEST(FFTFilterSizeTest, IgnoresBinsAndSizesItWasNotBuiltFor)
{
    // A requested size of 3000 with length 5000 is fitted to 2048, and the stream's end offset
    // stays within that size.
    CFFTFilter f(CFFTFilter::Kind::ToneStack, 48000, 0, 3000, 5000, 100, 7);
    EXPECT_EQ(f.size(), 2048);
    EXPECT_LE(f.stream().endOffset(), f.size());

    sampleAllBins(f, kCubic, 48000);
    f.finishDesign(f.size(), 1.0);
    const std::vector<Complex> response(f.designResponse(), f.designResponse() + f.size());
    const std::vector<double> impulse = designed(f);
    // These are bins −1 and N/2 and a size of 2N. Together with the two finishDesign calls for
    // other sizes, they must leave both the response and the designed impulse as they were.
    f.evaluateBin(-1, kQuartic, f.size(), 48000);
    f.evaluateBin(f.size() / 2, kQuartic, f.size(), 48000);
    f.evaluateBin(3, kQuartic, 2 * f.size(), 48000);
    f.finishDesign(2 * f.size(), 1.0);
    f.finishDesign(f.size() / 2, 1.0);
    EXPECT_EQ(std::vector<Complex>(f.designResponse(), f.designResponse() + f.size()), response);
    EXPECT_EQ(designed(f), impulse);

    // Streaming 3N samples of a unit impulse after those calls must simply run through. Nothing is
    // checked here beyond that.
    f.setDecay(0.0, 48000);
    for (int32_t t = 0; t < 3 * f.size(); ++t)
        f.processSample(t == 0 ? 1.0 : 0.0);
}
