#include "spectral/StreamingConvolverReference.h"

#include <algorithm>

CStreamingConvolverReference::CStreamingConvolverReference(int32_t N, int32_t impulseLength, int32_t B, int32_t firstOffset,
                                         int32_t channel)
    : CStreamingConvolverReference(fitStreamingGeometry(N, impulseLength, B, firstOffset), channel)
{
}

CStreamingConvolverReference::CStreamingConvolverReference(const SStreamingGeometry& g, int32_t channel)
    : m_workingImpulse(static_cast<size_t>(g.size)),
      m_size(g.size),
      m_partitions(g.partitions),
      m_blockSize(g.blockSize),
      m_hop(g.blockSize),
      m_transformSize(2 * g.blockSize),
      m_position(0),
      m_partitionOffset(g.firstOffset),
      m_ringOrigin(g.firstOffset),
      m_firstOffset(g.firstOffset),
      m_endOffset(g.firstOffset + g.blockSize * g.partitions),
      m_channel(channel),
      m_impulseBlock(static_cast<size_t>(m_transformSize)),
      m_outputBlock(static_cast<size_t>(m_transformSize)),
      m_inputBlock(static_cast<size_t>(m_transformSize)),
      m_tail(static_cast<size_t>(m_blockSize)),
      m_outputSpectrum(static_cast<size_t>(m_transformSize)),
      m_impulseTransform(m_transformSize),
      m_inputTransform(m_transformSize),
      m_outputTransform(m_transformSize),
      m_ring(m_blockSize * m_partitions, m_blockSize)
{
    reset();
}

void CStreamingConvolverReference::reset()
{
    std::fill(m_workingImpulse.begin(), m_workingImpulse.end(), 0.0);
    std::fill(m_impulseBlock.begin(), m_impulseBlock.end(), 0.0);
    std::fill(m_outputBlock.begin(), m_outputBlock.end(), 0.0);
    std::fill(m_inputBlock.begin(), m_inputBlock.end(), 0.0);
    std::fill(m_tail.begin(), m_tail.end(), 0.0);
    std::fill(m_outputSpectrum.begin(), m_outputSpectrum.end(), Complex(0.0, 0.0));
    // The block spectra are consumed during the block after they are made,
    // so they are part of the streaming state too.
    std::fill_n(m_impulseTransform.spectrum(), m_transformSize, Complex(0.0, 0.0));
    std::fill_n(m_inputTransform.spectrum(), m_transformSize, Complex(0.0, 0.0));
    m_ring.reset();
    m_position = 0;
    m_partitionOffset = m_firstOffset;
}

void CStreamingConvolverReference::processSample(double x)
{
    const int32_t B = m_blockSize;
    const int32_t F = m_transformSize;
    const int32_t pos = m_position;

    // Gather one input sample and one sample of the current partition.
    m_inputBlock[static_cast<size_t>(pos)] = x;
    m_impulseBlock[static_cast<size_t>(pos)] = m_workingImpulse[static_cast<size_t>(m_partitionOffset + pos)];
    m_impulseBlock[static_cast<size_t>(B + pos)] = 0.0;

    // One bin per sample of the spectra made at the last block end. Bins 0
    // and F/2 of a real block are both real: pack them into one bin.
    Complex* impulseSpectrum = m_impulseTransform.spectrum();
    Complex* inputSpectrum = m_inputTransform.spectrum();
    if (pos == 0)
    {
        impulseSpectrum[0] = Complex(impulseSpectrum[0].real(), impulseSpectrum[F / 2].real());
        inputSpectrum[0] = Complex(inputSpectrum[0].real(), inputSpectrum[F / 2].real());
    }
    m_ring.multiplyAccumulate(pos + m_partitionOffset - m_ringOrigin, inputSpectrum[pos], impulseSpectrum[pos]);

    const Complex A = m_ring.accumulated();
    if (pos == 0)
    {
        m_outputSpectrum[0] = Complex(A.real(), 0.0);
        m_outputSpectrum[static_cast<size_t>(F / 2)] = Complex(A.imag(), 0.0);
    }
    else
    {
        m_outputSpectrum[static_cast<size_t>(pos)] = A;
        m_outputSpectrum[static_cast<size_t>(F - pos)] = std::conj(A);
    }

    m_position = pos + 1;
    if (m_position < m_hop)
        return;

    // Block end: transform the gathered partition and input block (their
    // spectra feed the next block), and turn the accumulated spectrum into
    // output with overlap-add of the previous block's tail.
    m_impulseTransform.forward(m_impulseBlock.data());
    m_inputTransform.forward(m_inputBlock.data());

    for (int32_t i = 0; i < B; ++i)
        m_tail[static_cast<size_t>(i)] = m_outputBlock[static_cast<size_t>(m_hop + i)];

    m_outputTransform.inverse(m_outputSpectrum.data());
    m_outputTransform.normalize();
    std::fill(m_outputSpectrum.begin(), m_outputSpectrum.end(), Complex(0.0, 0.0));

    const Complex* time = m_outputTransform.time();
    for (int32_t i = 0; i < F; ++i)
        m_outputBlock[static_cast<size_t>(i)] = time[i].real();
    for (int32_t i = 0; i < B; ++i)
        m_outputBlock[static_cast<size_t>(i)] += m_tail[static_cast<size_t>(i)];

    m_position = 0;
    std::fill(m_inputBlock.begin(), m_inputBlock.end(), 0.0);
    std::fill(m_tail.begin(), m_tail.end(), 0.0);

    m_partitionOffset += B;
    if (m_partitionOffset >= m_endOffset)
        m_partitionOffset = m_firstOffset;
}
