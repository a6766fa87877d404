// A small power-of-two real FFT in double precision. A real transform of N
// points is reduced to a complex transform of N/2 points plus a split step.
// ARFFT is the forward (analysis) transform, BRFFT the unscaled inverse
// (synthesis) transform. All buffers are allocated once, at construction.
#pragma once

#include <complex>
#include <cstdint>
#include <vector>

// The largest power of two that is at most value, but never below minimum
// (minimum itself must be a power of two). Sizes handed to the spectral
// objects pass through this so that every mask and split stays in bounds.
inline int32_t floorPowerOfTwo(int32_t value, int32_t minimum)
{
    int32_t p = minimum;
    while (p <= value / 2)
        p *= 2;
    return p;
}

class RFFT
{
public:
    using Complex = std::complex<double>;

    // The complex transform of count values (count is n = N/2 in use),
    // with the sign of the exponent chosen by the derived class.
    virtual void transformComplex(const Complex* source, int32_t count) = 0;
    // Diagnostic print of result values [start, start + count); prints
    // nothing unless the range lies inside the N values of the buffer.
    virtual void printRange(int32_t start, int32_t count) = 0;
    virtual void printAll() = 0;
    // Real forward transform of N samples into the spectrum buffer.
    virtual void forward(const double* samples) = 0;
    // Real inverse transform of bins[0..N/2] into the time buffer (N times
    // the signal, imaginary parts 0). Overwrites bins[0..N/2].
    virtual void inverse(Complex* bins) = 0;

    // Scales the time buffer by 1/N, completing an inverse transform.
    void normalize();

    int32_t size() const { return m_size; }
    Complex* spectrum() { return m_spectrum.data(); }
    const Complex* spectrum() const { return m_spectrum.data(); }
    Complex* time() { return m_time.data(); }
    const Complex* time() const { return m_time.data(); }

protected:
    // size is rounded down to a power of two, at least 4.
    explicit RFFT(int32_t size);
    // Not virtual: the transforms are owned by concrete type and never
    // deleted through this base, which the protected destructor enforces.
    ~RFFT() = default;
    RFFT(const RFFT&) = delete;
    RFFT& operator=(const RFFT&) = delete;

    // Radix-2 decimation in frequency over buffer[0..count), sign -1 for
    // the forward and +1 for the inverse exponent, then bit reversal.
    void decimateInFrequency(Complex* buffer, const Complex* source, int32_t count, double sign);
    void printBuffer(char letter, const Complex* buffer, int32_t start, int32_t count) const;

    int32_t m_size;       // N
    int32_t m_half;       // n = N/2
    int32_t m_stageCount; // log2(n)

    // Loop state of the complex transform, kept between its stages.
    int32_t m_radix = 2;
    int32_t m_span = 0;
    int32_t m_halfSpan = 0;
    double m_angleStep = 0.0;
    Complex m_twiddleStep;
    Complex m_twiddle;

    std::vector<Complex> m_twiddles; // W[j] = exp(-i 2 pi j / N), j = 0..n
    std::vector<Complex> m_time;     // N values, result of inverse
    std::vector<Complex> m_spectrum; // N values, result of forward
    double m_sizeAsDouble;
    double m_twoPiOverSize;
};

class ARFFT final : public RFFT
{
public:
    explicit ARFFT(int32_t size);

    void transformComplex(const Complex* source, int32_t count) override;
    void printRange(int32_t start, int32_t count) override;
    void printAll() override;
    // X[k] = sum_j x[j] exp(-i 2 pi j k / N) for all N bins, unscaled.
    void forward(const double* samples) override;
    // The analysis transform has no inverse.
    void inverse(Complex* bins) override;

private:
    std::vector<Complex> m_input; // n values: x[2m] + i x[2m+1]
};

class BRFFT final : public RFFT
{
public:
    explicit BRFFT(int32_t size);

    void transformComplex(const Complex* source, int32_t count) override;
    void printRange(int32_t start, int32_t count) override;
    void printAll() override;
    // The synthesis transform has no forward.
    void forward(const double* samples) override;
    void inverse(Complex* bins) override;
};
