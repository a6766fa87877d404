/*
 * Runs each sample through one of three builds of the same inlined steps, chosen per call, and
 * keeps the block work out of line. beginBlock and finishBlock rotate which partition is compared
 * with its stored copy. compareAndTake and takePartition turn a changed partition into head taps
 * or a spectrum slot, and finishBlock turns the block's sum into the next block's known parts and
 * tail.
 */
#include "spectral/ZeroLatencyConvolver.h"

#include "spectral/WideVectors.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

#if ZELVAR_WIDE_VECTORS
// Only these copies may use AVX-512 or AVX2 with FMA; processInSteps and its callees are forced
// inline, so all of it is built with those instructions.
ZELVAR_WIDEST_TARGET double processWidest(CZeroLatencyConvolver& engine, double x)
{
    return processInSteps<8, true>(engine, x);
}

ZELVAR_WIDE_TARGET double processWide(CZeroLatencyConvolver& engine, double x)
{
    return processInSteps<4, true>(engine, x);
}
#endif

double processPortable(CZeroLatencyConvolver& engine, double x)
{
    return processInSteps<2, false>(engine, x);
}

} // namespace

CZeroLatencyConvolver::CZeroLatencyConvolver(int32_t N, int32_t impulseLength, int32_t B, int32_t firstOffset,
                                             int32_t channel)
    : CZeroLatencyConvolver(fitStreamingGeometry(N, impulseLength, B, firstOffset), channel)
{
}

// m_taps is zero below kGroup + 1 and from kGroup + B on, h[0]'s slot included, so the group loops
// read whole vectors at any lane with no bounds test; h[0] enters through m_firstTap instead.
CZeroLatencyConvolver::CZeroLatencyConvolver(const SStreamingGeometry& g, int32_t channel)
    : m_workingImpulse(static_cast<size_t>(g.size)),
      m_size(g.size),
      m_partitions(g.partitions),
      m_blockSize(g.blockSize),
      m_position(0),
      m_partition(0),
      m_firstOffset(g.firstOffset),
      m_endOffset(g.firstOffset + g.blockSize * g.partitions),
      m_channel(channel),
      m_input(static_cast<size_t>(g.blockSize)),
      m_taps(static_cast<size_t>(g.blockSize + 2 * kGroup)),
      m_ownSums(static_cast<size_t>(g.blockSize)),
      m_known(static_cast<size_t>(g.blockSize)),
      m_tail(static_cast<size_t>(g.blockSize)),
      m_blockOut(2 * static_cast<size_t>(g.blockSize)),
      m_transformed(static_cast<size_t>(g.blockSize) * static_cast<size_t>(g.partitions)),
      m_headRe(static_cast<size_t>(g.blockSize + 1)),
      m_headIm(m_headRe.size()),
      m_secondRe(m_headRe.size()),
      m_secondIm(m_headRe.size()),
      m_firstRe(m_headRe.size()),
      m_firstIm(m_headRe.size()),
      m_sum(g.blockSize, g.partitions)
{
    reset();
}

void CZeroLatencyConvolver::reset()
{
    // With the impulse and m_transformed both zero, every comparison finds them equal, so nothing
    // is taken over until the impulse is written.
    for (std::vector<double>* v : {&m_workingImpulse, &m_input, &m_taps, &m_ownSums, &m_known, &m_tail,
                                   &m_blockOut, &m_transformed, &m_headRe, &m_headIm, &m_secondRe, &m_secondIm,
                                   &m_firstRe, &m_firstIm})
        std::fill(v->begin(), v->end(), 0.0);
    // Every partition starts as taken over from zeros.
    m_sum.reset();
    std::fill(std::begin(m_older), std::end(m_older), 0.0);
    m_headLive = m_secondLive = false;
    m_firstTap = 0.0;
    m_output = 0.0;
    m_position = 0;
    m_partition = 0;
}

double CZeroLatencyConvolver::process(double x)
{
#if ZELVAR_WIDE_VECTORS
    // Checked on every call, so a switch set with allowWideVectors or allowWidestVectors counts
    // from the next sample.
    if (useWidestVectors())
        return processWidest(*this, x);
    if (useWideVectors())
        return processWide(*this, x);
#endif
    return processPortable(*this, x);
}

// Partition p of the working impulse is compared with the one taken over
// last time (as bits, so signed zeros and not-a-number values count as
// changes, never as equal) and taken over if it differs.
bool CZeroLatencyConvolver::compareAndTake(int32_t p)
{
    const size_t B = static_cast<size_t>(m_blockSize);
    const double* current = m_workingImpulse.data() + static_cast<size_t>(m_firstOffset) + static_cast<size_t>(p) * B;
    double* last = m_transformed.data() + static_cast<size_t>(p) * B;
    if (std::memcmp(last, current, B * sizeof(double)) == 0)
        return false;
    // takePartition reads the stored copy, the one the next comparison is measured against.
    std::memcpy(last, current, B * sizeof(double));
    takePartition(p, last);
    return true;
}

void CZeroLatencyConvolver::beginBlock()
{
    // The head is compared only when the counter is 0, which then moves to 1 for this block's end;
    // with P = 3 the blocks compare 0 and 1, then 2, then 0 and 1 again.
    if (m_partition != 0)
        return;
    compareAndTake(0);
    if (m_partitions > 1)
        m_partition = 1;
}

void CZeroLatencyConvolver::finishBlock()
{
    const int32_t B = m_blockSize;

    // The partition due now joins this block's sum. The head, when due,
    // waits for the next block's start: this block's sum must use the
    // spectrum its outputs were made with.
    if (m_partition != 0)
    {
        compareAndTake(m_partition);
        if (++m_partition == m_partitions)
            m_partition = 0;
    }

    m_sum.addInput(m_input.data());
    m_sum.form(false);
    m_sum.transform().inverse(m_sum.sumRe(), m_sum.sumIm(), m_blockOut.data());
    const double* fresh = m_blockOut.data();
    // The first half plus the last tail is each next-block output's part from earlier blocks; the
    // second half, less the own sums already output, waits one more block as the tail.
    for (int32_t i = 0; i < B; ++i)
    {
        m_known[static_cast<size_t>(i)] = fresh[i] + m_tail[static_cast<size_t>(i)];
        m_tail[static_cast<size_t>(i)] = fresh[B + i] - m_ownSums[static_cast<size_t>(i)];
    }

    // formGroup does not run at a block's end, so the next block's first group starts from zero
    // sums.
    std::fill(std::begin(m_older), std::end(m_older), 0.0);
    m_position = 0;
}

// Partition p of the impulse is now `samples`.
void CZeroLatencyConvolver::takePartition(int32_t p, const double* samples)
{
    const int32_t B = m_blockSize;
    // Slot q holds H_{q+1}; partitions 0 and 1 share slot 0.
    if (p >= 2)
    {
        m_sum.setPartition(p - 1, samples);
        return;
    }
    bool live = false;
    // A partition of zeros, negative zeros included, skips the forward transform; a not-a-number
    // sample counts as live.
    for (int32_t i = 0; i < B; ++i)
        live = live || samples[i] != 0.0;
    double* re = p == 0 ? m_headRe.data() : m_secondRe.data();
    double* im = p == 0 ? m_headIm.data() : m_secondIm.data();
    const size_t bins = static_cast<size_t>(B + 1);
    if (live)
        m_sum.transform().forwardZeroPadded(samples, re, im);
    else
    {
        std::fill_n(re, bins, 0.0);
        std::fill_n(im, bins, 0.0);
    }
    if (p == 1)
        m_secondLive = live;
    else
    {
        m_headLive = live;
        // Moved by B in the 2B-point circle: (-1)^k.
        for (size_t k = 1; k < bins; k += 2)
        {
            re[k] = -re[k];
            im[k] = -im[k];
        }
        // The head's taps change only at a block's start, so the whole block meets one head.
        m_firstTap = samples[0];
        for (int32_t k = 1; k < B; ++k)
            m_taps[static_cast<size_t>(kGroup + k)] = samples[k];
    }
    updateFirstProduct();
}

// Slot 0 of the sum: H_0 (-1)^k + H_1, both multiplied by the newest input
// spectrum.
void CZeroLatencyConvolver::updateFirstProduct()
{
    const size_t bins = static_cast<size_t>(m_blockSize + 1);
    for (size_t k = 0; k < bins; ++k)
    {
        m_firstRe[k] = m_headRe[k] + m_secondRe[k];
        m_firstIm[k] = m_headIm[k] + m_secondIm[k];
    }
    // Rebuilt whenever partition 0 or 1 is taken over.
    m_sum.setPartitionSpectrum(0, m_firstRe.data(), m_firstIm.data(), m_headLive || m_secondLive);
}
