#include "userir/BandPower.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace zelvar::userir {

namespace {

using Complex = std::complex<double>;

constexpr double kTwoPi = 6.283185307179586476925286766559;
// The bins are at most this far apart.
constexpr double kMaxBinSpacingHz = 2.0;

// In-place radix-2 decimation-in-time transform (exponent -i) of n values,
// n a power of two. Each twiddle is computed directly rather than by
// running products, so the error stays at rounding level for millions of
// points.
void transform(std::vector<Complex>& data)
{
    const size_t n = data.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j |= bit;
        if (i < j)
            std::swap(data[i], data[j]);
    }
    std::vector<Complex> twiddles(n / 2);
    for (size_t k = 0; k < n / 2; ++k)
        twiddles[k] = std::polar(1.0, -kTwoPi * static_cast<double>(k) / static_cast<double>(n));
    for (size_t span = 2; span <= n; span *= 2)
    {
        const size_t half = span / 2;
        const size_t stride = n / span;
        for (size_t start = 0; start < n; start += span)
            for (size_t k = 0; k < half; ++k)
            {
                const Complex t = twiddles[k * stride] * data[start + k + half];
                data[start + k + half] = data[start + k] - t;
                data[start + k] += t;
            }
    }
}

// The amplifier's spectrum in third octaves: centre (Hz) and level (dB).
struct SBand
{
    double hz;
    double db;
};
constexpr SBand kAmplifierSpectrum[] = {
    {50.0, 27.0},   {63.0, 29.0},   {79.0, 31.0},   {100.0, 33.0},  {126.0, 34.5},  {159.0, 35.5},  {200.0, 36.2},
    {252.0, 36.9},  {317.0, 36.8},  {400.0, 35.2},  {504.0, 33.0},  {635.0, 31.5},  {800.0, 29.7},  {1008.0, 28.1},
    {1270.0, 27.8}, {1600.0, 25.8}, {2016.0, 25.3}, {2540.0, 23.5}, {3200.0, 22.2}, {4032.0, 19.6}, {5080.0, 16.8},
    {6400.0, 14.1}, {8063.0, 11.4}, {10159.0, 8.6}, {12800.0, 5.2},
};
constexpr double kAmplifierSpectrumPeakDb = 36.9;

} // namespace

double amplifierSpectrumWeight(double hz)
{
    constexpr size_t count = sizeof kAmplifierSpectrum / sizeof kAmplifierSpectrum[0];
    if (!(hz >= kAmplifierSpectrum[0].hz) || hz > kAmplifierSpectrum[count - 1].hz)
        return 0.0;
    size_t i = 1;
    while (i < count - 1 && hz > kAmplifierSpectrum[i].hz)
        ++i;
    const SBand& a = kAmplifierSpectrum[i - 1];
    const SBand& b = kAmplifierSpectrum[i];
    // Between two centres, straight in decibels over log frequency.
    const double t = std::log(hz / a.hz) / std::log(b.hz / a.hz);
    const double db = a.db + t * (b.db - a.db) - kAmplifierSpectrumPeakDb;
    return std::pow(10.0, db / 10.0);
}

double bandPower(const double* h, int32_t length, double sampleRate)
{
    if (!h || length <= 0 || !(sampleRate > 2.0 * kBandLowHz))
        return 0.0;

    // A real transform of n points through a complex one of n/2: the even
    // samples as real parts, the odd ones as imaginary parts.
    const double minimumPoints = std::max(static_cast<double>(length), sampleRate / kMaxBinSpacingHz);
    size_t n = 4;
    while (static_cast<double>(n) < minimumPoints)
        n *= 2;
    const size_t half = n / 2;
    std::vector<Complex> z(half);
    for (size_t m = 0; 2 * m < static_cast<size_t>(length); ++m)
    {
        const double even = h[2 * m];
        const double odd = 2 * m + 1 < static_cast<size_t>(length) ? h[2 * m + 1] : 0.0;
        z[m] = Complex(even, odd);
    }
    transform(z);

    const double binHz = sampleRate / static_cast<double>(n);
    const auto first = static_cast<size_t>(std::ceil(kBandLowHz / binHz));
    const auto last = std::min(half, static_cast<size_t>(std::floor(std::min(kBandHighHz, sampleRate / 2.0) / binHz)));
    double sum = 0.0, weights = 0.0;
    for (size_t k = first; k <= last; ++k)
    {
        const double weight = amplifierSpectrumWeight(binHz * static_cast<double>(k));
        if (weight <= 0.0)
            continue;
        // X[k] = E[k] + exp(-i 2 pi k / n) O[k], with the spectra of the
        // even and odd samples taken apart from Z[k] and Z[n/2 - k].
        const Complex a = z[k % half];
        const Complex b = std::conj(z[(half - k) % half]);
        const Complex even = 0.5 * (a + b);
        const Complex odd = Complex(0.0, -0.5) * (a - b);
        const Complex x = even + std::polar(1.0, -kTwoPi * static_cast<double>(k) / static_cast<double>(n)) * odd;
        sum += weight * std::norm(x);
        weights += weight;
    }
    return weights > 0.0 ? sum / weights : 0.0;
}

} // namespace zelvar::userir
