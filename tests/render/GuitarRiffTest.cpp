// The demo riff and its string model, checked as a recording engineer
// would check a DI track: length, level, a clean tail, tuning, and that
// muted notes really are muted.
#include "tools/render/GuitarRiff.h"
#include "tools/render/PluckedString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

using namespace zelvar::render;

namespace {

constexpr double kPi = 3.14159265358979323846;

double dbfs(double linear)
{
    return 20.0 * std::log10(std::max(linear, 1e-30));
}

double rms(const std::vector<float>& x, size_t begin, size_t end)
{
    double sum = 0.0;
    for (size_t i = begin; i < end; ++i)
        sum += static_cast<double>(x[i]) * static_cast<double>(x[i]);
    return std::sqrt(sum / static_cast<double>(end - begin));
}

std::vector<float> playString(const Pluck& pluck, double sampleRate, double seconds)
{
    PluckedString string;
    string.prepare(sampleRate);
    string.pluck(pluck);
    std::vector<float> out(static_cast<size_t>(seconds * sampleRate));
    for (float& v : out)
        v = string.process();
    return out;
}

// Where the magnitude spectrum of x[begin, begin + n) peaks near `expected`:
// a Hann-windowed DFT evaluated on a grid, then narrowed by golden section.
// For one isolated partial this finds its frequency to a small fraction of
// a cent, independently of how the string model reaches it.
double spectralPeakHz(const std::vector<float>& x, size_t begin, size_t n, double sampleRate, double expected)
{
    auto magnitude = [&](double hz) {
        const std::complex<double> step = std::polar(1.0, -2.0 * kPi * hz / sampleRate);
        std::complex<double> phasor = 1.0;
        std::complex<double> sum = 0.0;
        for (size_t i = 0; i < n; ++i) {
            const double w = 0.5 - 0.5 * std::cos(2.0 * kPi * static_cast<double>(i) / static_cast<double>(n));
            sum += w * static_cast<double>(x[begin + i]) * phasor;
            phasor *= step;
        }
        return std::abs(sum);
    };
    // Half a semitone either way: a tuning fault bigger than that lands on
    // the edge of the search and fails anyway.
    const double lo = expected * std::pow(2.0, -0.5 / 12.0);
    const double hi = expected * std::pow(2.0, 0.5 / 12.0);
    const double grid = 0.25 * sampleRate / static_cast<double>(n);
    double best = lo;
    double bestMag = -1.0;
    for (double hz = lo; hz <= hi; hz += grid) {
        const double m = magnitude(hz);
        if (m > bestMag) {
            bestMag = m;
            best = hz;
        }
    }
    double a = best - grid;
    double b = best + grid;
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    while (b - a > 1e-4) {
        const double c = b - g * (b - a);
        const double d = a + g * (b - a);
        if (magnitude(c) > magnitude(d))
            b = d;
        else
            a = c;
    }
    return 0.5 * (a + b);
}

} // namespace

TEST(GuitarRiff, IsFifteenSecondsAtDiLevelWithASilentTailAtEveryRate)
{
    for (int rate : {22050, 44100, 48000, 96000, 192000}) {
        SCOPED_TRACE(rate);
        const std::vector<float> riff = synthesizeGuitarRiff(rate);
        ASSERT_NEAR(static_cast<double>(riff.size()), 15.0 * rate, 0.01 * rate);

        double peak = 0.0;
        double sum = 0.0;
        for (float v : riff) {
            ASSERT_TRUE(std::isfinite(v));
            peak = std::max(peak, std::abs(static_cast<double>(v)));
            sum += static_cast<double>(v);
        }
        EXPECT_GT(dbfs(peak), -13.0);
        EXPECT_LT(dbfs(peak), -11.0);
        // A DI carries no DC; an offset would bias every amp model's clipping.
        EXPECT_LT(std::abs(sum / static_cast<double>(riff.size())), 1e-4);
        // The final chord has died away.
        EXPECT_LT(dbfs(rms(riff, riff.size() - static_cast<size_t>(rate), riff.size())), -60.0);
        // ...but the riff plays right to its last bars rather than stopping early.
        const size_t lastChord = static_cast<size_t>(12.2 * rate);
        EXPECT_GT(dbfs(rms(riff, lastChord, lastChord + static_cast<size_t>(rate) / 2)), -40.0);
    }
    EXPECT_TRUE(synthesizeGuitarRiff(0).empty());
}

TEST(GuitarRiff, IsTheSameOnEveryCall)
{
    EXPECT_EQ(synthesizeGuitarRiff(44100), synthesizeGuitarRiff(44100));
}

TEST(PluckedString, IsInTuneAtAnyRateAndAnyDamping)
{
    struct Case
    {
        double hz;
        double rate;
        bool muted;
    };
    // Open A at the common rates; the extremes of the guitar's range at the
    // extremes of the rates, where a whole-sample period would be far off;
    // and muted notes, whose dark loss filter adds the most delay.
    const Case cases[] = {
        {110.0, 44100, false}, {110.0, 48000, false}, {110.0, 96000, false},
        {82.407, 192000, false}, {1318.51, 22050, false}, {659.255, 44100, false},
        {110.0, 48000, true}, {82.407, 22050, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hz << " Hz at " << c.rate << (c.muted ? " muted" : " open"));
        const Pluck pluck = c.muted ? Pluck::palmMuted(c.hz, 0.8, 3) : Pluck::open(c.hz, 0.8, 3);
        // Skip the pick transient; a muted note only lasts a few hundred ms.
        const double skip = c.muted ? 0.01 : 0.05;
        const double window = c.muted ? 0.25 : 1.0;
        const std::vector<float> note = playString(pluck, c.rate, skip + window);
        const double measured = spectralPeakHz(note, static_cast<size_t>(skip * c.rate),
                                               static_cast<size_t>(window * c.rate), c.rate, c.hz);
        EXPECT_NEAR(1200.0 * std::log2(measured / c.hz), 0.0, 5.0);
    }
}

TEST(PluckedString, PalmMutedNotesDieMuchFasterThanOpenOnes)
{
    const double rate = 48000;
    // Level 200 ms after the attack relative to the attack itself.
    auto sustain = [&](const Pluck& pluck) {
        const std::vector<float> note = playString(pluck, rate, 0.25);
        const auto ms = [&](double t) { return static_cast<size_t>(t * rate / 1000.0); };
        return dbfs(rms(note, ms(200), ms(220))) - dbfs(rms(note, 0, ms(20)));
    };
    for (double hz : {82.407, 110.0}) {
        SCOPED_TRACE(hz);
        const double open = sustain(Pluck::open(hz, 0.8, 5));
        const double muted = sustain(Pluck::palmMuted(hz, 0.8, 5));
        EXPECT_GT(open, -8.0);
        EXPECT_LT(muted, -20.0);
        EXPECT_GT(open - muted, 20.0);
    }
}

TEST(PluckedString, ReleaseStopsARingingNoteAndChokeSilencesItAtOnce)
{
    const double rate = 48000;
    PluckedString released;
    PluckedString choked;
    for (PluckedString* s : {&released, &choked}) {
        s->prepare(rate);
        s->pluck(Pluck::open(110.0, 0.8, 9));
        for (int i = 0; i < 4800; ++i)
            s->process();
    }
    released.release(0.1);
    choked.choke(0.005);
    std::vector<float> tail(static_cast<size_t>(0.5 * rate));
    for (float& v : tail)
        v = released.process();
    EXPECT_LT(dbfs(rms(tail, tail.size() - 4800, tail.size())), -80.0);
    for (int i = 0; i < 0.006 * rate; ++i)
        choked.process();
    EXPECT_FALSE(choked.isActive());
    EXPECT_EQ(choked.process(), 0.0f);
}
