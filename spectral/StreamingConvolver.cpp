#include "spectral/StreamingConvolver.h"

#include <algorithm>
#include <cstring>

CStreamingConvolver::CStreamingConvolver(int32_t N, int32_t impulseLength, int32_t B, int32_t firstOffset,
                                         int32_t channel)
    : CStreamingConvolver(fitStreamingGeometry(N, impulseLength, B, firstOffset), channel)
{
}

CStreamingConvolver::CStreamingConvolver(const SStreamingGeometry& g, int32_t channel)
    : m_workingImpulse(static_cast<size_t>(g.size)),
      m_size(g.size),
      m_partitions(g.partitions),
      m_blockSize(g.blockSize),
      m_position(0),
      m_partition(0),
      m_partitionOffset(g.firstOffset),
      m_firstOffset(g.firstOffset),
      m_endOffset(g.firstOffset + g.blockSize * g.partitions),
      m_channel(channel),
      m_inputBlock(static_cast<size_t>(g.blockSize)),
      m_gathered(static_cast<size_t>(g.blockSize)),
      m_transformed(static_cast<size_t>(g.blockSize) * static_cast<size_t>(g.partitions)),
      m_blockOut(2 * static_cast<size_t>(g.blockSize)),
      m_outputBlock(2 * static_cast<size_t>(g.blockSize)),
      m_sum(g.blockSize, g.partitions)
{
    reset();
}

void CStreamingConvolver::reset()
{
    for (std::vector<double>* v : {&m_workingImpulse, &m_inputBlock, &m_gathered, &m_transformed, &m_blockOut,
                                   &m_outputBlock})
        std::fill(v->begin(), v->end(), 0.0);
    // Every partition starts as transformed from zeros: all zero, left out.
    m_sum.reset();
    m_position = 0;
    m_partition = 0;
    m_partitionOffset = m_firstOffset;
}

void CStreamingConvolver::processRun(const double* in, double* out, int32_t count)
{
    if (count <= 0)
        return;
    const size_t pos = static_cast<size_t>(m_position);
    const size_t n = static_cast<size_t>(count);
    std::memmove(m_inputBlock.data() + pos, in, n * sizeof(double));
    std::memcpy(m_gathered.data() + pos, m_workingImpulse.data() + static_cast<size_t>(m_partitionOffset) + pos,
                n * sizeof(double));
    m_position += count;
    // The output after a sample is the one at the next position; after the
    // block's last sample it is the first of the next block.
    if (m_position < m_blockSize)
    {
        std::memmove(out, m_outputBlock.data() + pos + 1, n * sizeof(double));
        return;
    }
    std::memmove(out, m_outputBlock.data() + pos + 1, (n - 1) * sizeof(double));
    finishBlock();
    out[n - 1] = m_outputBlock[0];
}

void CStreamingConvolver::finishBlock()
{
    const int32_t B = m_blockSize;

    // This block's output comes from the spectra made up to the end of the
    // previous block, so it is formed before this block's are added.
    // Whether the partition gathered in this block differs from the one
    // transformed last time (compared as bits, so signed zeros and
    // not-a-number values count as changes, never as equal).
    const size_t bytes = static_cast<size_t>(B) * sizeof(double);
    double* last = m_transformed.data() + static_cast<size_t>(m_partition) * static_cast<size_t>(B);
    const bool gatheredChanged = std::memcmp(last, m_gathered.data(), bytes) != 0;
    m_sum.form(gatheredChanged);
    m_sum.transform().inverse(m_sum.sumRe(), m_sum.sumIm(), m_blockOut.data());
    double* out = m_outputBlock.data();
    const double* fresh = m_blockOut.data();
    for (int32_t i = 0; i < B; ++i)
    {
        out[i] = fresh[i] + out[B + i]; // overlap-add of the previous tail
        out[B + i] = fresh[B + i];
    }

    // The input block, zero-padded to 2B, joins the ring. The next block
    // overwrites every one of its B samples before it is transformed again.
    m_sum.addInput(m_inputBlock.data());

    // The partition gathered during this block replaces partition p's
    // spectrum when it differs from the one transformed last time
    // (transforming the same samples again would give the same spectrum).
    if (gatheredChanged)
    {
        std::memcpy(last, m_gathered.data(), bytes);
        m_sum.setPartition(m_partition, m_gathered.data());
    }

    m_position = 0;
    m_partitionOffset += B;
    if (++m_partition == m_partitions)
    {
        m_partition = 0;
        m_partitionOffset = m_firstOffset;
    }
}
