#include "spectral/SlicedPartitionLevel.h"

#include "spectral/VectorPair.h"
#include "spectral/WideVectors.h"

#include <algorithm>
#include <cmath>

namespace {

// Estimated cost of one bin of one term of the sum in cache (the unit of
// CSlicedRealFFT) and the bytes it reads, the bytes written per bin, and
// the cost the sum's items are cut to.
constexpr double kTermCost = 0.45;
constexpr double kTermBytes = 32.0;
constexpr double kSumBytes = 16.0;
constexpr double kItemOverhead = 20.0;
constexpr double kSumItemTarget = 400.0;

// What a byte costs that has to come from beyond the caches, by the
// level's working set: nothing up to 256 KB, rising to 0.035 ns (streamed
// from memory) at 8 MB and beyond, on a logarithmic scale. Measured as
// CSlicedRealFFT's costs; the other levels' work between two slices of
// one level is what drives a large level's data out of the caches.
double byteCostFor(double workingSet)
{
    const double octaves = std::log2(std::max(workingSet, 1.0) / (256.0 * 1024.0));
    return 0.035 * std::min(1.0, std::max(0.0, octaves / 5.0));
}

// Y = sum over `count` terms of H X, bins [k0, k1) (a multiple of 4 W
// long), four vectors of W bins at a time with their sums in registers.
template <int W>
ZELVAR_LOOP_BODY void sumTerms(double* __restrict yr, double* __restrict yi, const double* const* hr,
                               const double* const* hi, const double* const* xr, const double* const* xi,
                               int32_t count, int32_t k0, int32_t k1)
{
    typedef typename SDoubleVector<W>::Type Vector;
    for (int32_t k = k0; k < k1; k += 4 * W)
    {
        Vector sr[4] = {}, si[4] = {};
        for (int32_t j = 0; j < count; ++j)
        {
            for (int32_t q = 0; q < 4; ++q)
            {
                Vector a, b, c, d;
                __builtin_memcpy(&a, xr[j] + k + q * W, sizeof a);
                __builtin_memcpy(&b, xi[j] + k + q * W, sizeof b);
                __builtin_memcpy(&c, hr[j] + k + q * W, sizeof c);
                __builtin_memcpy(&d, hi[j] + k + q * W, sizeof d);
                // As two multiply-adds each, which the wide builds fuse.
                sr[q] += a * c;
                sr[q] -= b * d;
                si[q] += a * d;
                si[q] += b * c;
            }
        }
        for (int32_t q = 0; q < 4; ++q)
        {
            __builtin_memcpy(yr + k + q * W, &sr[q], sizeof sr[q]);
            __builtin_memcpy(yi + k + q * W, &si[q], sizeof si[q]);
        }
    }
}

typedef void (*SumLoop)(double*, double*, const double* const*, const double* const*, const double* const*,
                        const double* const*, int32_t, int32_t, int32_t);

void sumTermsPortable(double* yr, double* yi, const double* const* hr, const double* const* hi,
                      const double* const* xr, const double* const* xi, int32_t count, int32_t k0, int32_t k1)
{
    sumTerms<2>(yr, yi, hr, hi, xr, xi, count, k0, k1);
}

#if ZELVAR_WIDE_VECTORS
ZELVAR_WIDE_TARGET void sumTermsWide(double* yr, double* yi, const double* const* hr, const double* const* hi,
                                     const double* const* xr, const double* const* xi, int32_t count, int32_t k0,
                                     int32_t k1)
{
    sumTerms<4>(yr, yi, hr, hi, xr, xi, count, k0, k1);
}

ZELVAR_WIDEST_TARGET void sumTermsWidest(double* yr, double* yi, const double* const* hr, const double* const* hi,
                                         const double* const* xr, const double* const* xi, int32_t count,
                                         int32_t k0, int32_t k1)
{
    sumTerms<8>(yr, yi, hr, hi, xr, xi, count, k0, k1);
}
#endif

SumLoop sumLoop()
{
#if ZELVAR_WIDE_VECTORS
    if (useWidestVectors())
        return sumTermsWidest;
    if (useWideVectors())
        return sumTermsWide;
#endif
    return sumTermsPortable;
}

// The bytes a level works through per job, at most: its impulse and input
// spectra (16 bytes per bin), the transform's buffer and tables (about 40
// bytes per bin) and the stretches of the rings it reads and writes.
double workingSet(int32_t tapCount, int32_t partitionSize)
{
    const double P = partitionSize;
    const double partitions = std::ceil(tapCount / P);
    return P * (2.0 * 16.0 * partitions + 40.0 + 32.0);
}

bool allZero(const double* v, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if (v[i] != 0.0)
            return false;
    return true;
}

CSlicedRealFFT::Pass passOf(int32_t phase)
{
    static const CSlicedRealFFT::Pass kPasses[] = {
        CSlicedRealFFT::Pass::Load,  CSlicedRealFFT::Pass::ForwardColumns, CSlicedRealFFT::Pass::ForwardRows,
        CSlicedRealFFT::Pass::Split, CSlicedRealFFT::Pass::Split, // (the sum has no pass)
        CSlicedRealFFT::Pass::Fold,  CSlicedRealFFT::Pass::InverseRows,    CSlicedRealFFT::Pass::InverseColumns,
        CSlicedRealFFT::Pass::Store};
    return kPasses[phase];
}

} // namespace

bool CSlicedPartitionLevel::anyNonZero(const double* taps, int32_t tapCount)
{
    return !allZero(taps, tapCount);
}

CSlicedPartitionLevel::CSlicedPartitionLevel(const double* taps, int32_t tapCount, int32_t partitionSize,
                                             int32_t offset, int32_t blockSize)
    : m_partitionSize(partitionSize),
      m_offset(offset),
      m_blockSize(blockSize),
      m_slices(partitionSize / blockSize),
      m_partitions(0),
      m_live(0),
      m_stride(0),
      m_binsPerItem(0),
      m_byteCost(byteCostFor(workingSet(tapCount, partitionSize))),
      m_fft(2 * partitionSize, m_byteCost)
{
    const int32_t P = m_partitionSize;
    m_stride = m_fft.stride();
    const int32_t available = (tapCount + P - 1) / P;
    for (int32_t j = 0; j < available; ++j)
    {
        const int32_t length = std::min(P, tapCount - j * P);
        if (!allZero(taps + static_cast<size_t>(j) * P, length))
        {
            m_livePartition.push_back(j);
            m_partitions = j + 1;
        }
    }
    m_live = static_cast<int32_t>(m_livePartition.size());

    const size_t stride = static_cast<size_t>(m_stride);
    m_impulseRe.assign(stride * static_cast<size_t>(m_live), 0.0);
    m_impulseIm.assign(m_impulseRe.size(), 0.0);
    m_inputRe.assign(stride * static_cast<size_t>(m_partitions), 0.0);
    m_inputIm.assign(m_inputRe.size(), 0.0);
    m_termHr.resize(static_cast<size_t>(m_live));
    m_termHi.resize(static_cast<size_t>(m_live));
    m_termXr.resize(static_cast<size_t>(m_live));
    m_termXi.resize(static_cast<size_t>(m_live));
    {
        std::vector<double> padded(2 * static_cast<size_t>(P));
        for (int32_t q = 0; q < m_live; ++q)
        {
            const int32_t j = m_livePartition[static_cast<size_t>(q)];
            const int32_t length = std::min(P, tapCount - j * P);
            std::fill(padded.begin(), padded.end(), 0.0);
            std::copy_n(taps + static_cast<size_t>(j) * P, length, padded.begin());
            m_fft.forward(padded.data(), m_impulseRe.data() + stride * static_cast<size_t>(q),
                          m_impulseIm.data() + stride * static_cast<size_t>(q));
        }
    }

    // Runs of bins of the sum, a multiple of 32 (four vectors of the widest
    // build) long.
    const double perBin = std::max(1, m_live) * (kTermCost + kTermBytes * m_byteCost) + kSumBytes * m_byteCost;
    m_binsPerItem = std::max(32, static_cast<int32_t>(kSumItemTarget / perBin) / 32 * 32);

    // The job's items in order, and the slices: an item goes to the slice
    // its middle falls in, by estimated cost, so that every slice costs
    // about a job's cost over S.
    m_phaseStart[0] = 0;
    for (int32_t p = 0; p < kPhases; ++p)
        m_phaseStart[p + 1] = m_phaseStart[p] + phaseItems(static_cast<Phase>(p));
    m_jobCost = 0.0;
    for (int32_t p = 0; p < kPhases; ++p)
        for (int32_t item = 0; item < phaseItems(static_cast<Phase>(p)); ++item)
            m_jobCost += itemCost(static_cast<Phase>(p), item);
    m_sliceEnd.assign(static_cast<size_t>(m_slices), 0);
    std::vector<double> sliceCost(static_cast<size_t>(m_slices), 0.0);
    const double perSlice = m_jobCost / m_slices;
    double before = 0.0;
    for (int32_t p = 0; p < kPhases; ++p)
    {
        for (int32_t g = m_phaseStart[p]; g < m_phaseStart[p + 1]; ++g)
        {
            const double cost = itemCost(static_cast<Phase>(p), g - m_phaseStart[p]);
            const int32_t slice = std::min(m_slices - 1, static_cast<int32_t>((before + 0.5 * cost) / perSlice));
            m_sliceEnd[static_cast<size_t>(slice)] = g + 1;
            sliceCost[static_cast<size_t>(slice)] += cost;
            before += cost;
        }
    }
    // Slices with no item of their own end where the one before ended.
    for (int32_t i = 1; i < m_slices; ++i)
        m_sliceEnd[static_cast<size_t>(i)] =
            std::max(m_sliceEnd[static_cast<size_t>(i)], m_sliceEnd[static_cast<size_t>(i - 1)]);
    m_largestSlice = *std::max_element(sliceCost.begin(), sliceCost.end());

    reset();
}

void CSlicedPartitionLevel::reset()
{
    std::fill(m_inputRe.begin(), m_inputRe.end(), 0.0);
    std::fill(m_inputIm.begin(), m_inputIm.end(), 0.0);
    m_active = false;
    m_cursor = 0;
    m_newestSlot = 0;
}

size_t CSlicedPartitionLevel::bytes() const
{
    return sizeof(double) * (m_impulseRe.capacity() + m_impulseIm.capacity() + m_inputRe.capacity() +
                             m_inputIm.capacity()) +
           sizeof(const double*) *
               (m_termHr.capacity() + m_termHi.capacity() + m_termXr.capacity() + m_termXi.capacity()) +
           sizeof(int32_t) * (m_livePartition.capacity() + m_sliceEnd.capacity()) + m_fft.bytes();
}

int32_t CSlicedPartitionLevel::phaseItems(Phase phase) const
{
    if (phase == Phase::Multiply)
        return (m_stride + m_binsPerItem - 1) / m_binsPerItem;
    return m_fft.items(passOf(static_cast<int32_t>(phase)));
}

double CSlicedPartitionLevel::itemCost(Phase phase, int32_t item) const
{
    if (phase == Phase::Multiply)
        return kItemOverhead + std::min(m_binsPerItem, m_stride) *
                                   (m_live * (kTermCost + kTermBytes * m_byteCost) + kSumBytes * m_byteCost);
    return m_fft.itemCost(passOf(static_cast<int32_t>(phase)), item);
}

int32_t CSlicedPartitionLevel::itemTransformSize(Phase phase) const
{
    if (phase == Phase::Multiply)
        return 0;
    return m_fft.itemTransformSize(passOf(static_cast<int32_t>(phase)));
}

CSlicedPartitionLevel::SWork CSlicedPartitionLevel::advance(int64_t time, const double* history, double* output,
                                                            int32_t mask)
{
    SWork work;
    if (m_live == 0)
        return work;
    const int32_t slice = static_cast<int32_t>((time / m_blockSize) & (m_slices - 1));
    if (slice == 0)
    {
        // Block c = time / P - 1 is complete; before the first there is
        // nothing to do.
        m_active = time >= m_partitionSize;
        if (!m_active)
            return work;
        m_ports.samples = history;
        m_ports.output = output;
        m_ports.mask = mask;
        startJob(time / m_partitionSize - 1);
    }
    if (!m_active)
        return work;
    const int32_t end = m_sliceEnd[static_cast<size_t>(slice)];
    int32_t phase = 0;
    for (; m_cursor < end; ++m_cursor)
    {
        while (m_cursor >= m_phaseStart[phase + 1])
            ++phase;
        const Phase p = static_cast<Phase>(phase);
        const int32_t item = m_cursor - m_phaseStart[phase];
        runItem(p, item);
        work.cost += itemCost(p, item);
        ++work.items;
        work.largestTransform = std::max(work.largestTransform, itemTransformSize(p));
    }
    return work;
}

void CSlicedPartitionLevel::startJob(int64_t job)
{
    const int64_t P = m_partitionSize;
    const int32_t count = m_partitions;
    m_newestSlot = m_newestSlot + 1 == count ? 0 : m_newestSlot + 1;
    const size_t stride = static_cast<size_t>(m_stride);
    m_ports.start = static_cast<int32_t>(((job - 1) * P) & m_ports.mask);
    m_ports.outputStart = static_cast<int32_t>((job * P + m_offset) & m_ports.mask);
    m_ports.spectrumRe = m_inputRe.data() + stride * static_cast<size_t>(m_newestSlot);
    m_ports.spectrumIm = m_inputIm.data() + stride * static_cast<size_t>(m_newestSlot);
    for (int32_t q = 0; q < m_live; ++q)
    {
        const int32_t j = m_livePartition[static_cast<size_t>(q)];
        const size_t slot = static_cast<size_t>((m_newestSlot - j + count) % count);
        m_termHr[static_cast<size_t>(q)] = m_impulseRe.data() + stride * static_cast<size_t>(q);
        m_termHi[static_cast<size_t>(q)] = m_impulseIm.data() + stride * static_cast<size_t>(q);
        m_termXr[static_cast<size_t>(q)] = m_inputRe.data() + stride * slot;
        m_termXi[static_cast<size_t>(q)] = m_inputIm.data() + stride * slot;
    }
    m_cursor = 0;
}

void CSlicedPartitionLevel::runItem(Phase phase, int32_t item)
{
    if (phase != Phase::Multiply)
    {
        m_fft.run(passOf(static_cast<int32_t>(phase)), item, m_ports);
        return;
    }
    const int32_t k0 = item * m_binsPerItem;
    const int32_t k1 = std::min(m_stride, k0 + m_binsPerItem);
    sumLoop()(m_fft.bufferRe(), m_fft.bufferIm(), m_termHr.data(), m_termHi.data(), m_termXr.data(),
              m_termXi.data(), m_live, k0, k1);
}
