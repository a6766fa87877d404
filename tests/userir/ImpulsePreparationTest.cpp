// Preparing a player's impulse response for the engine: the rate (an exact
// copy at the file's rate, a resampled signal that keeps its frequencies
// and levels at any other, with the length the ratio gives) and the level
// (the reference band power, one gain for both sides); and the measure.
#include "UserIrFiles.h"

#include "userir/BandPower.h"
#include "userir/ImpulseFile.h"
#include "userir/ImpulsePreparation.h"

#include <cmath>

using namespace userir_test;
using zelvar::userir::bandPower;
using zelvar::userir::ImpulseFile;
using zelvar::userir::PreparedImpulse;
using zelvar::userir::prepareImpulse;
using zelvar::userir::resampleImpulse;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kReference = 0.37;
const double kRates[] = {8000, 22050, 44100, 48000, 88200, 96000, 192000, 384000};

ImpulseFile impulseOf(int rate, const Planar& channels)
{
    ImpulseFile file;
    file.name = "ir.wav";
    file.sampleRate = rate;
    file.fileChannels = static_cast<int32_t>(channels.size());
    for (const auto& channel : channels)
        file.channels.emplace_back(channel.begin(), channel.end());
    return file;
}

double dB(double powerRatio)
{
    return 10.0 * std::log10(powerRatio);
}

double bandPowerOf(const std::vector<double>& h, double rate)
{
    return bandPower(h.data(), static_cast<int32_t>(h.size()), rate);
}

// ---- the rate ----

TEST(UserIrPreparation, EqualRatesCopyExactly)
{
    for (const double rate : kRates)
    {
        const ImpulseFile file = impulseOf(static_cast<int>(rate), {cabinetLike(3000), cabinetLike(3000, 2)});
        PreparedImpulse prepared;
        std::string error;
        ASSERT_TRUE(prepareImpulse(file, rate, kReference, prepared, error)) << error;
        ASSERT_EQ(prepared.channelCount(), 2);
        ASSERT_EQ(prepared.length(), 3000);
        for (size_t c = 0; c < 2; ++c)
            for (size_t i = 0; i < 3000; ++i)
                ASSERT_EQ(prepared.channels[c][i], static_cast<double>(file.channels[c][i]) * prepared.gain) << rate;
        ASSERT_EQ(prepared.notes.size(), 1u); // the level only
        EXPECT_EQ(prepared.notes[0].rfind("level ", 0), 0u);
    }
}

// Between any two rates the length is the ratio's, one sample and up.
TEST(UserIrPreparation, LengthFollowsTheRateRatio)
{
    for (const int32_t length : {1, 2048})
        for (const double from : kRates)
            for (const double to : kRates)
            {
                const std::vector<double> signal = cabinetLike(length);
                const std::vector<float> h(signal.begin(), signal.end());
                std::vector<double> out;
                std::string error;
                ASSERT_TRUE(resampleImpulse(h.data(), length, from, to, out, error)) << error;
                const auto expected = std::max<long>(1, std::lround(length * to / from));
                ASSERT_EQ(static_cast<long>(out.size()), expected) << from << " -> " << to;
            }
}

// A one-sample response, the shortest there is, prepares at every rate.
TEST(UserIrPreparation, OneSampleImpulsePrepares)
{
    for (const double from : {8000.0, 44100.0, 384000.0})
        for (const double to : kRates)
        {
            PreparedImpulse prepared;
            std::string error;
            ASSERT_TRUE(prepareImpulse(impulseOf(static_cast<int>(from), {{0.25}}), to, kReference, prepared, error))
                << error;
            ASSERT_EQ(prepared.length(), std::max<long>(1, std::lround(to / from)));
            EXPECT_NEAR(dB(bandPowerOf(prepared.channels[0], to) / kReference), 0.0, 0.1) << from << " -> " << to;
        }
}

struct Fit
{
    double amplitude;
    double residual; // RMS of what the sine leaves
};

// The least-squares sine of frequency f (cycles per sample) through
// x[begin, end).
Fit fitSine(const std::vector<double>& x, size_t begin, size_t end, double f)
{
    double ss = 0, sc = 0, cc = 0, xs = 0, xc = 0;
    for (size_t i = begin; i < end; ++i)
    {
        const double s = std::sin(2 * kPi * f * static_cast<double>(i));
        const double c = std::cos(2 * kPi * f * static_cast<double>(i));
        ss += s * s;
        sc += s * c;
        cc += c * c;
        xs += x[i] * s;
        xc += x[i] * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (xs * cc - xc * sc) / det;
    const double b = (xc * ss - xs * sc) / det;
    double residual = 0;
    for (size_t i = begin; i < end; ++i)
    {
        const double e = x[i] - a * std::sin(2 * kPi * f * static_cast<double>(i)) -
                         b * std::cos(2 * kPi * f * static_cast<double>(i));
        residual += e * e;
    }
    return {std::hypot(a, b), std::sqrt(residual / static_cast<double>(end - begin))};
}

// A sine in the passband comes out at its frequency and level. Measured in
// the middle half, away from the converter's ringing at the two ends.
TEST(UserIrPreparation, ResampledSineKeepsFrequencyAndLevel)
{
    const double pairs[][2] = {{44100, 48000}, {48000, 44100}, {96000, 48000}, {8000, 384000},
                               {192000, 22050}, {22050, 96000}, {88200, 8000}};
    for (const auto& pair : pairs)
        for (const double share : {0.02, 0.4}) // of the lower rate
        {
            const double from = pair[0];
            const double to = pair[1];
            const double hz = share * std::min(from, to);
            const auto length = static_cast<int32_t>(from / 2);
            std::vector<float> sine(static_cast<size_t>(length));
            for (int32_t i = 0; i < length; ++i)
                sine[static_cast<size_t>(i)] = static_cast<float>(0.5 * std::sin(2 * kPi * hz / from * i + 0.3));
            std::vector<double> out;
            std::string error;
            ASSERT_TRUE(resampleImpulse(sine.data(), length, from, to, out, error)) << error;
            const Fit fit = fitSine(out, out.size() / 4, 3 * out.size() / 4, hz / to);
            SCOPED_TRACE(::testing::Message() << from << " -> " << to << " at " << hz << " Hz");
            EXPECT_NEAR(20 * std::log10(fit.amplitude / 0.5), 0.0, 0.01);
            EXPECT_LT(fit.residual, 1e-4 * 0.5);
        }
}

// ---- the level ----

// At every rate, from a file's rate or another, loud or quiet, stereo or
// mono, the prepared response's band power is the reference.
TEST(UserIrPreparation, LevelMatchesTheReference)
{
    for (const double to : kRates)
        for (const int from : {44100, 96000})
            for (const double level : {1.0, 0.003})
            {
                Planar channels{cabinetLike(from / 20), cabinetLike(from / 20, 2)};
                for (auto& channel : channels)
                    for (double& v : channel)
                        v *= level;
                PreparedImpulse prepared;
                std::string error;
                ASSERT_TRUE(prepareImpulse(impulseOf(from, channels), to, kReference, prepared, error)) << error;
                const double mean =
                    0.5 * (bandPowerOf(prepared.channels[0], to) + bandPowerOf(prepared.channels[1], to));
                EXPECT_NEAR(dB(mean / kReference), 0.0, 0.1) << from << " -> " << to << " at " << level;
                EXPECT_DOUBLE_EQ(prepared.sampleRate, to);
            }
}

// The level is taken from the response, never from its scale: the same
// response at any level a float file can hold, from subnormal numbers to
// near the largest float, prepares to the same impulse.
TEST(UserIrPreparation, ScaleOfTheFileDoesNotMatter)
{
    const std::vector<double> h = cabinetLike(4800);
    PreparedImpulse reference;
    std::string error;
    ASSERT_TRUE(prepareImpulse(impulseOf(48000, {h}), 44100, kReference, reference, error)) << error;
    for (const double scale : {1e-40, 1e-30, 1e-3, 1e30, 6.8e38})
    {
        std::vector<double> scaled = h;
        for (double& v : scaled)
            v *= scale;
        PreparedImpulse prepared;
        ASSERT_TRUE(prepareImpulse(impulseOf(48000, {scaled}), 44100, kReference, prepared, error)) << error;
        EXPECT_NEAR(dB(prepared.gain * prepared.gain * scale * scale / (reference.gain * reference.gain)), 0.0, 1e-3);
        for (size_t i = 0; i < reference.channels[0].size(); ++i)
            ASSERT_NEAR(prepared.channels[0][i], reference.channels[0][i], 1e-5) << scale;
    }
}

// A square wave at nearly the largest float: resampled, its edges
// overshoot beyond the float range, and must not become infinities.
TEST(UserIrPreparation, FullScaleFloatEdgesStayFinite)
{
    std::vector<double> square(4800);
    for (size_t i = 0; i < square.size(); ++i)
        square[i] = std::sin(2 * kPi * 1000.0 * static_cast<double>(i) / 48000.0) >= 0 ? 3.3e38 : -3.3e38;
    for (const double to : {44100.0, 96000.0})
    {
        PreparedImpulse prepared;
        std::string error;
        ASSERT_TRUE(prepareImpulse(impulseOf(48000, {square}), to, kReference, prepared, error)) << error;
        for (double v : prepared.channels[0])
            ASSERT_TRUE(std::isfinite(v));
        EXPECT_NEAR(dB(bandPowerOf(prepared.channels[0], to) / kReference), 0.0, 0.1);
    }
}

// One gain for both sides: a right side 12 dB under the left stays as far
// under it as the converter leaves it, and the two meet the reference on
// average.
TEST(UserIrPreparation, StereoKeepsItsBalance)
{
    Planar channels{cabinetLike(9600), cabinetLike(9600, 2)};
    for (double& v : channels[1])
        v *= 0.25;
    const ImpulseFile file = impulseOf(48000, channels);
    for (const double to : {48000.0, 96000.0, 8000.0})
    {
        double before[2];
        Planar resampled(2);
        for (size_t c = 0; c < 2; ++c)
        {
            std::string error;
            ASSERT_TRUE(resampleImpulse(file.channels[c].data(), file.length(), 48000, to, resampled[c], error));
            before[c] = bandPowerOf(resampled[c], to);
        }
        PreparedImpulse prepared;
        std::string error;
        ASSERT_TRUE(prepareImpulse(file, to, kReference, prepared, error)) << error;
        // Both sides go through one converter, side by side: each comes out
        // as it does alone, times the one gain.
        for (size_t c = 0; c < 2; ++c)
        {
            ASSERT_EQ(prepared.channels[c].size(), resampled[c].size());
            for (size_t i = 0; i < resampled[c].size(); ++i)
                ASSERT_NEAR(prepared.channels[c][i], prepared.gain * resampled[c][i], 1e-6 * prepared.gain) << to;
        }
        const double left = bandPowerOf(prepared.channels[0], to);
        const double right = bandPowerOf(prepared.channels[1], to);
        EXPECT_NEAR(dB(left / right), dB(before[0] / before[1]), 1e-6) << to;
        EXPECT_NEAR(dB(left / right), 13.0, 0.3) << to;
        EXPECT_NEAR(dB(0.5 * (left + right) / kReference), 0.0, 0.1) << to;
    }
}

// From a file to the engine's impulse: a 96 kHz 24-bit stereo response at
// 48 kHz.
TEST(UserIrPreparation, FileToEngine)
{
    TempFolder folder;
    const std::string path = folder.file("cab 96k.wav");
    writeSound(path, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 96000, {cabinetLike(96000), cabinetLike(96000, 2)});
    ImpulseFile file;
    std::string error;
    ASSERT_TRUE(zelvar::userir::readImpulseFile(path, file, error)) << error;
    PreparedImpulse prepared;
    ASSERT_TRUE(prepareImpulse(file, 48000, kReference, prepared, error)) << error;
    EXPECT_EQ(prepared.length(), 48000);
    EXPECT_EQ(prepared.channelCount(), 2);
    ASSERT_EQ(prepared.notes.size(), 2u);
    EXPECT_EQ(prepared.notes[0], "resampled from 96000 Hz to 48000 Hz");
    const double mean = 0.5 * (bandPowerOf(prepared.channels[0], 48000) + bandPowerOf(prepared.channels[1], 48000));
    EXPECT_NEAR(dB(mean / kReference), 0.0, 0.1);
}

// ---- refused ----

TEST(UserIrPreparation, RefusesWhatCannotBePrepared)
{
    const ImpulseFile good = impulseOf(48000, {cabinetLike(2048)});
    std::vector<double> nyquist(48000);
    for (size_t i = 0; i < nyquist.size(); ++i)
        nyquist[i] = i % 2 ? -0.5 : 0.5;
    struct Case
    {
        ImpulseFile file;
        double rate;
        double reference;
        const char* error;
    };
    const Case cases[] = {
        {good, 4000, kReference, "cannot use 'ir.wav': the host's sample rate 4000 Hz is outside 8 to 384 kHz"},
        {good, 500000, kReference, "cannot use 'ir.wav': the host's sample rate 500000 Hz is outside 8 to 384 kHz"},
        {good, std::nan(""), kReference, "cannot use 'ir.wav': the host's sample rate nan Hz is outside 8 to 384 kHz"},
        {good, 48000, 0.0, "cannot use 'ir.wav': no reference level to match"},
        {good, 48000, std::nan(""), "cannot use 'ir.wav': no reference level to match"},
        {ImpulseFile{}, 48000, kReference, "cannot use '': nothing loaded"},
        {impulseOf(48000, {cabinetLike(2048), cabinetLike(2047)}), 48000, kReference,
         "cannot use 'ir.wav': its channels differ in length"},
        // a second of a tone at half the rate
        {impulseOf(48000, {nyquist}), 48000, kReference,
         "cannot use 'ir.wav': next to no response between 100 Hz and 5 kHz, so its level cannot be matched"},
    };
    for (const Case& c : cases)
    {
        PreparedImpulse prepared;
        prepared.gain = 3.0;
        std::string error;
        EXPECT_FALSE(prepareImpulse(c.file, c.rate, c.reference, prepared, error));
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(prepared.channels.empty());
        EXPECT_EQ(prepared.gain, 1.0);
    }
}

// ---- the measure ----

// The measure is the mean of |H(f)|^2 over 100 Hz to 5 kHz: 1 for a unit
// impulse, g^2 for g times it, and the integral's mean for two unit
// samples (|H|^2 = 2 + 2 cos(2 pi f / fs)), up to half the rate at 8 kHz.
TEST(UserIrBandPower, IsThePowerGainWeightedByAnAmplifiersSpectrum)
{
    for (const double rate : kRates)
    {
        const double unit[] = {1.0};
        EXPECT_NEAR(bandPower(unit, 1, rate), 1.0, 1e-12) << rate;
        const double scaled[] = {0.0, 0.0, -3.0};
        EXPECT_NEAR(bandPower(scaled, 3, rate), 9.0, 1e-11) << rate;
    }
    EXPECT_EQ(bandPower(nullptr, 0, 48000), 0.0);

    // A narrow band of energy weighs what the amplifier's spectrum gives its
    // frequency: 13 dB less at 3.2 kHz than at 400 Hz.
    auto band = [](double hz) {
        const double rate = 48000.0;
        std::vector<double> h(24000);
        for (size_t n = 0; n < h.size(); ++n)
            h[n] = (0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(n) / static_cast<double>(h.size()))) *
                   std::cos(2 * kPi * hz * static_cast<double>(n) / rate);
        return bandPowerOf(h, rate);
    };
    EXPECT_NEAR(dB(band(3200.0) / band(400.0)), -13.0, 0.3);
    EXPECT_NEAR(dB(zelvar::userir::amplifierSpectrumWeight(400.0)), -1.7, 1e-9);
    EXPECT_EQ(zelvar::userir::amplifierSpectrumWeight(20000.0), 0.0);
}

// The same filter sampled at two rates measures the same: a one-pole
// lowpass at 1 kHz, its impulse scaled by the sampling period.
TEST(UserIrBandPower, IsTheSameForTheSameFilterAtAnyRate)
{
    auto onePole = [](double rate) {
        const double a = std::exp(-2 * kPi * 1000.0 / rate);
        std::vector<double> h(static_cast<size_t>(rate / 10));
        for (size_t n = 0; n < h.size(); ++n)
            h[n] = (1 - a) * std::pow(a, static_cast<double>(n));
        return h;
    };
    const double at48 = bandPowerOf(onePole(48000), 48000);
    for (const double rate : {44100.0, 96000.0, 192000.0})
        EXPECT_NEAR(dB(bandPowerOf(onePole(rate), rate) / at48), 0.0, 0.1) << rate;
}

} // namespace
