// How much of a distorted tone is harmonic. A test tone of exactly `bin`
// cycles in `size` samples (coherent sampling, bin odd) puts every harmonic
// on a bin of its own and every component that folded back from above half
// the sampling rate on other bins: the spectrum of `size` samples of the
// steady output then splits cleanly, without a window, into the harmonics'
// power and the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelvar::aliasing {

struct STone
{
    double frequency = 0.0; // Hz: bin * rate / size
    uint32_t bin = 0;       // cycles in `size` samples, odd
    uint32_t size = 0;      // a power of two
};

// The odd bin nearest to `target` Hz for `size` samples at `rate`. An odd
// bin of a power-of-two size never lands a folded harmonic on a harmonic.
STone coherentTone(double target, double rate, uint32_t size);

// `length` samples of a sine of `amplitude` at the tone's frequency.
std::vector<float> sine(const STone& tone, double rate, double amplitude, size_t length);

struct SHarmonicBalance
{
    double harmonicPower = 0.0;   // the tone's harmonics (fundamental included)
    double inharmonicPower = 0.0; // every other bin
    // 10 log10(harmonic / inharmonic), within [low, high] Hz.
    double ratioDb() const;
};

class CHarmonicAnalyzer
{
public:
    explicit CHarmonicAnalyzer(uint32_t size);
    ~CHarmonicAnalyzer();
    CHarmonicAnalyzer(const CHarmonicAnalyzer&) = delete;
    CHarmonicAnalyzer& operator=(const CHarmonicAnalyzer&) = delete;

    // The power of each bin 0 .. size/2 of `samples` (size of them).
    const std::vector<double>& powers(const float* samples);
    // Harmonic against inharmonic power of the steady output `samples`
    // (size of them) for `tone`, bins from low to high Hz.
    SHarmonicBalance balance(const float* samples, const STone& tone, double rate, double low = 20.0,
                             double high = 20000.0);
    // The level in dB (full-scale sine 0 dB) of harmonic m of the tone.
    double harmonicDb(const float* samples, const STone& tone, uint32_t m);

private:
    struct SImpl;
    SImpl* m_impl;
};

} // namespace zelvar::aliasing
