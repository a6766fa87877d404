/*
 * Makes coherent test tones and splits the spectrum of a distorted output into harmonic and other
 * power. coherentTone picks an odd bin, and sine derives its phase from whole bin counts, so the
 * tone repeats exactly every `size` samples. CHarmonicAnalyzer sizes its FFT and buffers once.
 * powers refills one shared power vector, which balance and harmonicDb both read, so each call
 * overwrites the vector an earlier call returned.
 */
#include "tools/aliasing/HarmonicSpectrum.h"

#include "spectral/FastRealFFT.h"

#include <algorithm>
#include <cmath>

namespace zelvar::aliasing {

namespace {
constexpr double kTwoPi = 6.283185307179586476925286766559;
}

STone coherentTone(double target, double rate, uint32_t size)
{
    STone tone;
    tone.size = size;
    const double exact = target * static_cast<double>(size) / rate;
    uint32_t bin = static_cast<uint32_t>(std::max(1.0, std::floor(exact)));
    // An even bin moves to the nearer odd one: exact 10.6 gives 11, exact 10.3 gives 9.
    if (bin % 2 == 0)
        bin = (exact - bin > 0.5 || bin == 0) ? bin + 1 : bin - 1;
    tone.bin = std::max(1u, bin);
    tone.frequency = static_cast<double>(tone.bin) * rate / static_cast<double>(size);
    return tone;
}

std::vector<float> sine(const STone& tone, double rate, double amplitude, size_t length)
{
    std::vector<float> x(length);
    // The phase from the bin count, exact over every `size` samples.
    for (size_t i = 0; i < length; ++i)
    {
        // Reducing modulo size keeps the sine's argument below 2π, so large i loses no precision.
        const uint64_t step = (static_cast<uint64_t>(i) * tone.bin) % tone.size;
        x[i] = static_cast<float>(amplitude * std::sin(kTwoPi * static_cast<double>(step) / tone.size));
    }
    (void)rate;
    return x;
}

double SHarmonicBalance::ratioDb() const
{
    // No inharmonic power reports +400 dB as a cap, even when both powers are zero.
    if (inharmonicPower <= 0.0)
        return 400.0;
    if (harmonicPower <= 0.0)
        return -400.0;
    return 10.0 * std::log10(harmonicPower / inharmonicPower);
}

struct CHarmonicAnalyzer::SImpl
{
    explicit SImpl(uint32_t size)
        : fft(static_cast<int32_t>(size)), samples(size), re(size / 2 + 1), im(size / 2 + 1), power(size / 2 + 1)
    {
    }
    CFastRealFFT fft;
    std::vector<double> samples, re, im, power;
};

CHarmonicAnalyzer::CHarmonicAnalyzer(uint32_t size) : m_impl(new SImpl(size)) {}

CHarmonicAnalyzer::~CHarmonicAnalyzer()
{
    delete m_impl;
}

const std::vector<double>& CHarmonicAnalyzer::powers(const float* samples)
{
    SImpl& s = *m_impl;
    // Reads exactly size samples, so callers must supply at least that many.
    std::copy(samples, samples + s.samples.size(), s.samples.begin());
    s.fft.forward(s.samples.data(), s.re.data(), s.im.data());
    for (size_t k = 0; k < s.power.size(); ++k)
        s.power[k] = s.re[k] * s.re[k] + s.im[k] * s.im[k];
    return s.power;
}

SHarmonicBalance CHarmonicAnalyzer::balance(const float* samples, const STone& tone, double rate, double low,
                                            double high)
{
    const std::vector<double>& power = powers(samples);
    const double binWidth = rate / static_cast<double>(tone.size);
    // At 48000 Hz and size 65536, a bin is about 0.732 Hz wide, so 20 to 20000 Hz covers bins 28
    // to 27306.
    const size_t first = static_cast<size_t>(std::ceil(low / binWidth));
    const size_t last = std::min(power.size() - 1, static_cast<size_t>(std::floor(high / binWidth)));
    SHarmonicBalance b;
    // Starting at 1 always leaves out DC.
    for (size_t k = std::max<size_t>(first, 1); k <= last; ++k)
    {
        if (k % tone.bin == 0)
            b.harmonicPower += power[k];
        else
            b.inharmonicPower += power[k];
    }
    return b;
}

double CHarmonicAnalyzer::harmonicDb(const float* samples, const STone& tone, uint32_t m)
{
    const std::vector<double>& power = powers(samples);
    const size_t k = static_cast<size_t>(tone.bin) * m;
    if (k >= power.size())
        return -400.0;
    // A full-scale sine of `size` samples gives |X| = size / 2.
    const double full = 0.25 * static_cast<double>(tone.size) * static_cast<double>(tone.size);
    return power[k] > 0.0 ? 10.0 * std::log10(power[k] / full) : -400.0;
}

} // namespace zelvar::aliasing
