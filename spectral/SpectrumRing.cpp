/*
 * Keeps both rings at M zeroed complex slots. multiplyAccumulate writes one input/impulse pair
 * into the slot chosen by index, then clears the accumulator and rebuilds it over all P = M/B
 * partitions. Each call therefore costs P products and depends only on the rings' contents.
 */
#include "spectral/SpectrumRing.h"

#include "spectral/RFFT.h"

#include <algorithm>

CSpectrumRing::CSpectrumRing(int32_t ringLength, int32_t step)
    : m_accumulator(0.0, 0.0),
      m_ringLength(floorPowerOfTwo(ringLength, 1)),
      m_step(std::min(floorPowerOfTwo(step, 1), m_ringLength))
{
    m_impulseRing.assign(static_cast<size_t>(m_ringLength), Complex(0.0, 0.0));
    m_inputRing.assign(static_cast<size_t>(m_ringLength), Complex(0.0, 0.0));
}

void CSpectrumRing::reset()
{
    std::fill(m_impulseRing.begin(), m_impulseRing.end(), Complex(0.0, 0.0));
    std::fill(m_inputRing.begin(), m_inputRing.end(), Complex(0.0, 0.0));
    m_accumulator = Complex(0.0, 0.0);
}

void CSpectrumRing::multiplyAccumulate(int32_t index, Complex inputBin, Complex impulseBin)
{
    // Unsigned arithmetic: the masks then wrap any index into the ring.
    const uint32_t mask = static_cast<uint32_t>(m_ringLength) - 1u;
    const uint32_t binMask = static_cast<uint32_t>(m_step) - 1u;
    const uint32_t M = static_cast<uint32_t>(m_ringLength);
    const uint32_t B = static_cast<uint32_t>(m_step);
    const uint32_t i = static_cast<uint32_t>(index);

    const uint32_t p0 = i & mask;
    m_inputRing[p0] = inputBin;
    m_impulseRing[p0] = impulseBin;
    m_accumulator = Complex(0.0, 0.0);

    const uint32_t bin = i & binMask;
    // This division is exact because both values are powers of two with B ≤ M; for example, M = 8
    // and B = 2 give four partitions.
    const uint32_t partitions = M / B;
    for (uint32_t p = 0; p < partitions; ++p)
    {
        // Input block p blocks old, impulse partition p (stored one ring
        // block after the block in which it was gathered).
        const Complex x = m_inputRing[(M + i - p * B) & mask];
        const Complex h = m_impulseRing[(bin + (p + 1) * B) & mask];
        if (bin != 0)
            m_accumulator += x * h;
        else
            m_accumulator += Complex(x.real() * h.real(), x.imag() * h.imag());
    }
}
