#include "spectral/RFFT.h"

#include <cmath>
#include <iostream>
#include <utility>

namespace {
constexpr double kTwoPi = 6.283185307179586476925286766559;
}

RFFT::RFFT(int32_t size)
    : m_size(floorPowerOfTwo(size, 4)),
      m_half(m_size / 2),
      m_stageCount(0),
      m_twiddles(static_cast<size_t>(m_half) + 1),
      m_time(static_cast<size_t>(m_size)),
      m_spectrum(static_cast<size_t>(m_size)),
      m_sizeAsDouble(static_cast<double>(m_size)),
      m_twoPiOverSize(kTwoPi / static_cast<double>(m_size))
{
    for (int32_t n = m_half; n > 1; n /= 2)
        ++m_stageCount;
    for (int32_t j = 0; j <= m_half; ++j)
    {
        const double angle = m_twoPiOverSize * j;
        m_twiddles[static_cast<size_t>(j)] = Complex(std::cos(angle), -std::sin(angle));
    }
}

void RFFT::normalize()
{
    const double scale = 1.0 / m_sizeAsDouble;
    for (Complex& value : m_time)
        value *= scale;
}

void RFFT::decimateInFrequency(Complex* buffer, const Complex* source, int32_t count, double sign)
{
    // The stages and the bit reversal assume a power of two no larger than
    // the half size the buffers were made for.
    if (count > m_half)
        count = m_half;
    if (count < 1)
        return;
    count = floorPowerOfTwo(count, 1);

    for (int32_t i = 0; i < count; ++i)
        buffer[i] = source[i];

    m_span = count;
    for (int32_t stage = 0; stage < m_stageCount; ++stage)
    {
        if (stage > 0)
            m_span /= m_radix;
        m_halfSpan = m_span / m_radix;
        if (m_halfSpan < 1)
            break;
        m_angleStep = kTwoPi / m_span;
        m_twiddleStep = Complex(std::cos(m_angleStep), sign * std::sin(m_angleStep));
        // The twiddle is a running product rather than a table lookup, so
        // the transform needs no table per stage.
        m_twiddle = Complex(1.0, 0.0);
        for (int32_t j = 0; j < m_halfSpan; ++j)
        {
            for (int32_t k = j; k < count; k += m_span)
            {
                const Complex a = buffer[k];
                const Complex b = buffer[k + m_halfSpan];
                buffer[k] = a + b;
                buffer[k + m_halfSpan] = (a - b) * m_twiddle;
            }
            m_twiddle *= m_twiddleStep;
        }
    }

    // Decimation in frequency leaves the results in bit-reversed order.
    int32_t j = 0;
    for (int32_t i = 0; i < count - 1; ++i)
    {
        if (i < j)
            std::swap(buffer[i], buffer[j]);
        int32_t bit = count / 2;
        while (bit >= 1 && j >= bit)
        {
            j -= bit;
            bit /= 2;
        }
        j += bit;
    }
}

void RFFT::printBuffer(char letter, const Complex* buffer, int32_t start, int32_t count) const
{
    if (start < 0 || count <= 0 || count > m_size - start)
        return;
    for (int32_t j = start; j < start + count; ++j)
        std::cout << letter << '[' << j << "] = " << buffer[j] << '\n';
}

// ---------------------------------------------------------------------------

ARFFT::ARFFT(int32_t size) : RFFT(size), m_input(static_cast<size_t>(m_half))
{
}

void ARFFT::transformComplex(const Complex* source, int32_t count)
{
    decimateInFrequency(m_spectrum.data(), source, count, -1.0);
}

void ARFFT::printRange(int32_t start, int32_t count)
{
    printBuffer('F', m_spectrum.data(), start, count);
}

void ARFFT::printAll()
{
    printRange(0, m_size);
}

void ARFFT::forward(const double* samples)
{
    const int32_t n = m_half;
    for (int32_t m = 0; m < n; ++m)
        m_input[static_cast<size_t>(m)] = Complex(samples[2 * m], samples[2 * m + 1]);

    transformComplex(m_input.data(), n);

    Complex* X = m_spectrum.data();
    const Complex* W = m_twiddles.data();
    const Complex i(0.0, 1.0);
    X[n] = X[0];
    // Each pass splits the packed even/odd transform into bins k and n-k;
    // both inputs are read before either output is written.
    for (int32_t k = 0; k <= n / 2; ++k)
    {
        const Complex zk = X[k];
        const Complex znk = X[n - k];
        const Complex xk = 0.5 * (zk + std::conj(znk)) - 0.5 * W[k] * i * (zk - std::conj(znk));
        const Complex xnk = 0.5 * (znk + std::conj(zk)) - 0.5 * W[n - k] * i * (znk - std::conj(zk));
        X[k] = xk;
        X[n - k] = xnk;
    }
    // The spectrum of a real signal is Hermitian; fill the upper half.
    for (int32_t k = 1; k < n; ++k)
        X[m_size - k] = std::conj(X[k]);
}

void ARFFT::inverse(Complex* /*bins*/)
{
}

// ---------------------------------------------------------------------------

BRFFT::BRFFT(int32_t size) : RFFT(size)
{
}

void BRFFT::transformComplex(const Complex* source, int32_t count)
{
    decimateInFrequency(m_time.data(), source, count, 1.0);
}

void BRFFT::printRange(int32_t start, int32_t count)
{
    printBuffer('f', m_time.data(), start, count);
}

void BRFFT::printAll()
{
    printRange(0, m_size);
}

void BRFFT::forward(const double* /*samples*/)
{
}

void BRFFT::inverse(Complex* X)
{
    const int32_t n = m_half;
    const Complex* W = m_twiddles.data();
    const Complex i(0.0, 1.0);
    // Fold the Hermitian spectrum into the transform of z[m] = x[2m] + i x[2m+1].
    for (int32_t k = 0; k <= n / 2; ++k)
    {
        const Complex xk = X[k];
        const Complex xnk = X[n - k];
        const Complex zk = 0.5 * (xk + std::conj(xnk) + i * std::conj(W[k]) * (xk - std::conj(xnk)));
        const Complex znk = 0.5 * (xnk + std::conj(xk) + i * std::conj(W[n - k]) * (xnk - std::conj(xk)));
        X[k] = zk;
        X[n - k] = znk;
    }

    transformComplex(X, n);

    // Unpack from the top down so that z[m] is read before its slot is
    // overwritten by the samples of higher indices.
    Complex* t = m_time.data();
    for (int32_t m = n - 1; m >= 0; --m)
    {
        const Complex z = t[m];
        t[2 * m + 1] = Complex(2.0 * z.imag(), 0.0);
        t[2 * m] = Complex(2.0 * z.real(), 0.0);
    }
}
