// The anti-aliased stages' filters against their specifications, and the
// stage on its own: flat where the curve is a line, and back on its feet
// after a sample that is not finite.
#include "amp/AntiAliasedStage.h"
#include "amp/HalfBandDesign.h"
#include "amp/LowpassDesign.h"
#include "amp/TableShaper.h"
#include "spectral/WideVectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <vector>

namespace {

using Complex = std::complex<double>;

double decibels(double magnitude)
{
    return 20.0 * std::log10(magnitude);
}

// The half-band's response at `fraction` of its sampling rate.
double halfBandDb(const double* a, int32_t count, double fraction)
{
    const Complex z = std::polar(1.0, 2.0 * M_PI * fraction);
    const Complex z2 = z * z;
    Complex branch[2] = {1.0, 1.0};
    for (int32_t k = 0; k < count; ++k)
        branch[k % 2] *= (a[k] + 1.0 / z2) / (1.0 + a[k] / z2);
    return decibels(std::abs(0.5 * (branch[0] + branch[1] / z)));
}

Complex sectionResponse(const SBiquad& s, Complex w) // w = 1/z
{
    return (s.b0 + s.b1 * w + s.b2 * w * w) / (1.0 + s.a1 * w + s.a2 * w * w);
}

// Passband and stopband of the half-bands the stages use at common rates:
// the host's band up to 20 kHz (or 2 kHz short of half the rate) through
// flat, everything that would fold into it stopped by 90 dB or more (75 dB
// at 44.1 kHz, where the transition is narrowest).
TEST(HalfBandDesign, PassesTheHostBandAndStopsItsMirror)
{
    for (const double rate : {44100.0, 48000.0, 96000.0})
    {
        SCOPED_TRACE(rate);
        const double passband = std::min(20000.0, 0.5 * rate - 2000.0);
        const double transition = (0.5 * rate - passband) / (2.0 * rate);
        double a[CAntiAliasedStage::kCoefficients];
        designHalfBand(CAntiAliasedStage::kCoefficients, transition, a);
        for (int32_t k = 0; k < CAntiAliasedStage::kCoefficients; ++k)
        {
            EXPECT_GT(a[k], 0.0);
            EXPECT_LT(a[k], 1.0); // stable allpass sections
            if (k > 0)
            {
                EXPECT_GT(a[k], a[k - 1]);
            }
        }
        for (double f = 0.0; f <= passband; f += 250.0)
            EXPECT_NEAR(halfBandDb(a, CAntiAliasedStage::kCoefficients, f / (2.0 * rate)), 0.0, 1e-4) << f;
        for (double f = rate - passband; f <= rate; f += 250.0)
            EXPECT_LT(halfBandDb(a, CAntiAliasedStage::kCoefficients, f / (2.0 * rate)), rate < 48000.0 ? -75.0 : -90.0)
                << f;
    }
}

// The lowpass before the interpolator: unity at DC, flat to within 0.01 dB
// up to 15 kHz at 44.1 kHz, at least 60 dB down from 0.4625 of the rate.
TEST(LowpassDesign, ChebyshevIIMeetsItsBands)
{
    SBiquad sections[3];
    designChebyshev2Lowpass(5, 0.4625, 60.0, sections);
    auto responseDb = [&](double fraction) {
        Complex h = 1.0;
        for (const SBiquad& s : sections)
            h *= sectionResponse(s, std::polar(1.0, -2.0 * M_PI * fraction));
        return decibels(std::abs(h));
    };
    EXPECT_NEAR(responseDb(0.0), 0.0, 1e-12);
    for (double fraction = 0.0; fraction <= 15000.0 / 44100.0; fraction += 0.002)
        EXPECT_NEAR(responseDb(fraction), 0.0, 0.01) << fraction;
    for (double fraction = 0.4625; fraction <= 0.5; fraction += 0.001)
        EXPECT_LT(responseDb(fraction), -59.99) << fraction;
}

// The parallel form is the cascade: the same impulse response.
TEST(LowpassDesign, ParallelFormHasTheCascadesImpulseResponse)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> radius(0.1, 0.95), angle(0.1, 3.0), coefficient(-1.0, 1.0);
    for (int trial = 0; trial < 20; ++trial)
    {
        // Two pole pairs and a real pole, distinct, with arbitrary zeros.
        SBiquad cascade[3];
        for (int k = 0; k < 2; ++k)
        {
            const double r = radius(rng), theta = angle(rng);
            cascade[k] = SBiquad{coefficient(rng), coefficient(rng), coefficient(rng), -2.0 * r * std::cos(theta), r * r};
        }
        cascade[2] = SBiquad{coefficient(rng), coefficient(rng), 0.0, -radius(rng), 0.0};
        double direct = 0.0;
        SBiquad parallel[6];
        const int32_t count = toParallelForm(cascade, 3, direct, parallel);
        ASSERT_LE(count, 6);

        // Both driven by an impulse, in direct form I.
        auto run = [](const SBiquad& s, const std::vector<double>& x) {
            std::vector<double> y(x.size(), 0.0);
            for (size_t n = 0; n < x.size(); ++n)
            {
                y[n] = s.b0 * x[n] + (n >= 1 ? s.b1 * x[n - 1] - s.a1 * y[n - 1] : 0.0) +
                       (n >= 2 ? s.b2 * x[n - 2] - s.a2 * y[n - 2] : 0.0);
            }
            return y;
        };
        std::vector<double> impulse(200, 0.0);
        impulse[0] = 1.0;
        std::vector<double> serial = impulse;
        for (const SBiquad& s : cascade)
            serial = run(s, serial);
        std::vector<double> sum(impulse.size(), 0.0);
        sum[0] = direct;
        for (int32_t k = 0; k < count; ++k)
        {
            EXPECT_EQ(parallel[k].b2, 0.0);
            const std::vector<double> y = run(parallel[k], impulse);
            for (size_t n = 0; n < sum.size(); ++n)
                sum[n] += y[n];
        }
        for (size_t n = 0; n < sum.size(); ++n)
            ASSERT_NEAR(sum[n], serial[n], 1e-11) << "trial " << trial << ", sample " << n;
    }
}

// The level of a sine through the stage against through the bare curve.
double stageOverCurveDb(double rate, double hz, double amplitude)
{
    CTableShaper left(101), right(101);
    CAntiAliasedStage stage(left, right);
    stage.prepare(rate);
    const size_t length = static_cast<size_t>(rate);
    const double w = 2.0 * M_PI * hz / rate;
    Complex high = 0.0, plain = 0.0;
    for (size_t n = 0; n < length; ++n)
    {
        const double x = amplitude * std::sin(w * static_cast<double>(n));
        const double y = stage.processBoth<false>(DoublePair{x, x})[0];
        if (n >= length / 2)
        {
            high += y * std::polar(1.0, -w * static_cast<double>(n));
            plain += left.shape(x) * std::polar(1.0, -w * static_cast<double>(n));
        }
    }
    return decibels(std::abs(high) / std::abs(plain));
}

// Small signals through the stage keep their level to within 0.015 dB from
// 20 Hz to 15 kHz at the common rates: the shelf makes up for the mean's
// droop, the filters are flat there.
TEST(AntiAliasedStage, SmallSignalsKeepTheirLevel)
{
    for (const double rate : {44100.0, 48000.0, 96000.0})
        for (const double hz : {20.0, 200.0, 2000.0, 8000.0, 12000.0, 15000.0})
            EXPECT_NEAR(stageOverCurveDb(rate, hz, 1e-3), 0.0, 0.015) << rate << " Hz, " << hz << " Hz";
}

// A channel whose output is not finite starts again from silence; the
// other channel carries on untouched, and the stage's channel form gives
// what the stereo form gives.
TEST(AntiAliasedStage, AChannelRecoversFromANonFiniteSample)
{
    // Portable loops throughout: processChannel then runs processBoth<false>.
    allowWideVectors(false);
    CTableShaper left(101), right(101), left2(101), right2(101);
    CAntiAliasedStage both(left, right), single(left2, right2);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int n = 0; n < 400; ++n)
    {
        const double x = 0.4 * std::sin(0.07 * n);
        const double poisoned = n == 100 ? nan : n == 200 ? std::numeric_limits<double>::infinity() : x;
        const DoublePair y = both.processBoth<false>(DoublePair{poisoned, x});
        const double y0 = single.processChannel(0, poisoned);
        const double y1 = single.processChannel(1, x);
        EXPECT_TRUE(std::isfinite(y[1])) << n;
        if (n != 100 && n != 200)
        {
            EXPECT_TRUE(std::isfinite(y[0])) << n;
        }
        EXPECT_EQ(std::isnan(y[0]), std::isnan(y0)) << n;
        if (std::isfinite(y[0]))
        {
            EXPECT_EQ(y[0], y0) << n;
        }
        EXPECT_EQ(y[1], y1) << n;
    }
    allowWideVectors(true);
}

} // namespace
