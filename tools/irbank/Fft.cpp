#include "Fft.h"

#include <cmath>
#include <map>
#include <mutex>

namespace irbank {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Twiddles e^{-2 pi i k / n}, k < n/2, computed directly (no accumulated
// rounding from repeated rotation) once per size and shared by all threads.
const std::vector<Complex>& twiddles(size_t n)
{
    static std::mutex lock;
    static std::map<size_t, std::vector<Complex>> cache;
    std::lock_guard<std::mutex> guard(lock);
    std::vector<Complex>& w = cache[n];
    if (w.empty())
    {
        w.resize(n / 2);
        for (size_t k = 0; k < n / 2; ++k)
        {
            const double angle = -2.0 * kPi * static_cast<double>(k) / static_cast<double>(n);
            w[k] = Complex(std::cos(angle), std::sin(angle));
        }
    }
    return w; // map nodes never move, so the reference stays valid
}

void transform(std::vector<Complex>& a, bool inverse)
{
    const size_t n = a.size();
    const std::vector<Complex>& w = twiddles(n);
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const size_t half = len / 2;
        const size_t stride = n / len;
        for (size_t i = 0; i < n; i += len)
            for (size_t k = 0; k < half; ++k)
            {
                // Written out: std::complex's operator* checks for
                // infinities on every product and would dominate the cost.
                const Complex t = w[k * stride];
                const double tr = t.real(), ti = inverse ? -t.imag() : t.imag();
                const Complex x = a[i + k + half];
                const Complex v(x.real() * tr - x.imag() * ti, x.real() * ti + x.imag() * tr);
                const Complex u = a[i + k];
                a[i + k] = u + v;
                a[i + k + half] = u - v;
            }
    }
}

} // namespace

void fft(std::vector<Complex>& data) { transform(data, false); }

void ifft(std::vector<Complex>& data)
{
    transform(data, true);
    const double scale = 1.0 / static_cast<double>(data.size());
    for (Complex& c : data)
        c *= scale;
}

std::vector<double> realFromHalfSpectrum(const std::vector<Complex>& bins, size_t n)
{
    std::vector<Complex> full(n);
    const size_t half = n / 2;
    full[0] = Complex(bins[0].real(), 0.0);
    for (size_t k = 1; k < half; ++k)
    {
        full[k] = bins[k];
        full[n - k] = std::conj(bins[k]);
    }
    full[half] = Complex(bins[half].real(), 0.0);
    ifft(full);
    std::vector<double> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = full[i].real();
    return out;
}

} // namespace irbank
