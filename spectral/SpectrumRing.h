// The frequency-domain delay line of the partitioned convolution. It keeps
// the last P = M/B spectra of the input blocks and of the impulse partitions,
// one bin at a time, and sums the products of matching partitions and
// blocks into one output bin.
#pragma once

#include <complex>
#include <cstdint>
#include <vector>

class CSpectrumRing
{
public:
    using Complex = std::complex<double>;

    // ringLength M and step B are rounded down to powers of two (B >= 1,
    // B <= M) so that every index can be taken with a mask.
    CSpectrumRing(int32_t ringLength, int32_t step);

    // Stores bin index & (B-1) of the newest input spectrum (inputBin) and
    // impulse spectrum (impulseBin) at ring slot index & (M-1), then sums
    // over the P partitions the products of impulse partition p with the
    // input block p blocks old. Bin 0 of a block holds the real DC and
    // Nyquist values packed as (DC, Nyquist), so it is multiplied part by
    // part instead of as a complex product.
    void multiplyAccumulate(int32_t index, Complex inputBin, Complex impulseBin);

    Complex accumulated() const { return m_accumulator; }

    void reset();

    int32_t ringLength() const { return m_ringLength; }
    int32_t step() const { return m_step; }

private:
    std::vector<Complex> m_impulseRing;
    std::vector<Complex> m_inputRing;
    Complex m_accumulator;
    int32_t m_ringLength; // M
    int32_t m_step;       // B
};
