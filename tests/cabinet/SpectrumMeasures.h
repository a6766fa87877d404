// Magnitude measures of a low-rate (44.1 kHz) table: a plain DFT of the
// 1024 samples zero-padded to 4096 points (10.8 Hz spacing), band energies
// and a ripple (comb) measure. Deliberately independent of the generator.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace cabtest {

constexpr double kRate = 44100.0;
constexpr int kPoints = 4096;
constexpr double kSpacing = kRate / kPoints;

class PowerSpectrum
{
public:
    PowerSpectrum() = default;

    PowerSpectrum(const double* h, int length) : m_power(kPoints / 2 + 1)
    {
        static const std::vector<double> cosTable = table(false);
        static const std::vector<double> sinTable = table(true);
        for (int k = 0; k <= kPoints / 2; ++k)
        {
            double re = 0.0, im = 0.0;
            unsigned phase = 0;
            for (int n = 0; n < length; ++n, phase = (phase + static_cast<unsigned>(k)) & (kPoints - 1))
            {
                re += h[n] * cosTable[phase];
                im -= h[n] * sinTable[phase];
            }
            m_power[static_cast<size_t>(k)] = re * re + im * im;
        }
    }

    double at(int k) const { return m_power[static_cast<size_t>(k)]; }

    // Energy of the bins with hzFrom <= f < hzTo.
    double band(double hzFrom, double hzTo) const
    {
        double e = 0.0;
        for (int k = 0; k <= kPoints / 2; ++k)
        {
            const double f = k * kSpacing;
            if (f >= hzFrom && f < hzTo)
                e += at(k);
        }
        return e;
    }

    // Energy ratio of two bands in dB.
    double ratioDb(double aFrom, double aTo, double bFrom, double bTo) const
    {
        return 10.0 * std::log10(band(aFrom, aTo) / band(bFrom, bTo));
    }

    // How strongly the response is combed between hzFrom and hzTo: the RMS
    // difference in dB between the response and its own average over
    // `octaves` around each frequency.
    double rippleDb(double hzFrom, double hzTo, double octaves) const
    {
        double sum = 0.0;
        int count = 0;
        for (int k = 1; k <= kPoints / 2; ++k)
        {
            const double f = k * kSpacing;
            if (f < hzFrom || f >= hzTo)
                continue;
            const int lo = std::max(1, static_cast<int>(f * std::pow(2.0, -0.5 * octaves) / kSpacing));
            const int hi = std::min(kPoints / 2, static_cast<int>(f * std::pow(2.0, 0.5 * octaves) / kSpacing) + 1);
            double mean = 0.0;
            for (int j = lo; j <= hi; ++j)
                mean += 10.0 * std::log10(at(j) + 1e-30);
            mean /= (hi - lo + 1);
            const double d = 10.0 * std::log10(at(k) + 1e-30) - mean;
            sum += d * d;
            ++count;
        }
        return std::sqrt(sum / count);
    }

private:
    static std::vector<double> table(bool sine)
    {
        std::vector<double> t(kPoints);
        for (int i = 0; i < kPoints; ++i)
        {
            const double a = 2.0 * 3.14159265358979323846 * i / kPoints;
            t[static_cast<size_t>(i)] = sine ? std::sin(a) : std::cos(a);
        }
        return t;
    }

    std::vector<double> m_power;
};

// First sample whose magnitude reaches `fraction` of the table's peak.
inline int onset(const double* h, int length, double fraction)
{
    double peak = 0.0;
    for (int n = 0; n < length; ++n)
        peak = std::max(peak, std::fabs(h[n]));
    for (int n = 0; n < length; ++n)
        if (std::fabs(h[n]) >= fraction * peak)
            return n;
    return length;
}

} // namespace cabtest
