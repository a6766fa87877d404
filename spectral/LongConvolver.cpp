#include "spectral/LongConvolver.h"

#include "spectral/WideVectors.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

// The first level's partitions; each level's are four times the last's,
// up to kLargestPartition, whose level then takes every tap left. A level
// with partitions of P starts at tap 2P (the first at kHeadLength).
constexpr int64_t kFirstPartition = 1024;
constexpr int64_t kLargestPartition = int64_t{1} << 22;

int32_t checkedLength(const double* impulse, int32_t length)
{
    if (impulse == nullptr || length < 1 || length > CLongConvolver::kMaxLength)
        throw std::invalid_argument("impulse of " + std::to_string(length) + " taps: 1 to " +
                                    std::to_string(CLongConvolver::kMaxLength) + " taps are convolved");
    return length;
}

// The head covers the whole impulse when it is short, in partitions of
// B (a power of two count of them), else kHeadLength taps.
int32_t headLengthFor(int32_t length)
{
    const int32_t B = CLongConvolver::kBlockSize;
    int32_t head = B;
    while (head < length && head < CLongConvolver::kHeadLength)
        head *= 2;
    return head;
}

int64_t ceilPowerOfTwo(int64_t value)
{
    int64_t p = 1;
    while (p < value)
        p *= 2;
    return p;
}

} // namespace

CLongConvolver::CLongConvolver(const double* impulse, int32_t length)
    : m_length(checkedLength(impulse, length)),
      m_head(headLengthFor(length), headLengthFor(length), kBlockSize, 0, 0)
{
    m_headTaps.assign(static_cast<size_t>(m_head.size()), 0.0);
    std::copy_n(impulse, std::min(length, m_head.size()), m_headTaps.begin());

    int64_t ringNeed = kBlockSize;
    int64_t D = kHeadLength;
    int64_t P = kFirstPartition;
    while (D < length)
    {
        const bool last = P >= kLargestPartition;
        const int64_t span = last ? length - D : 3 * D;
        const int32_t taps = static_cast<int32_t>(std::min<int64_t>(length - D, span));
        if (CSlicedPartitionLevel::anyNonZero(impulse + D, taps))
        {
            m_levels.push_back(std::make_unique<CSlicedPartitionLevel>(impulse + D, taps, static_cast<int32_t>(P),
                                                                       static_cast<int32_t>(D), kBlockSize));
            ringNeed = std::max({ringNeed, 3 * P, D + P});
        }
        D += span;
        if (!last)
            P *= 4;
    }
    if (!m_levels.empty())
    {
        const int64_t ring = ceilPowerOfTwo(ringNeed);
        m_history.assign(static_cast<size_t>(ring), 0.0);
        m_output.assign(static_cast<size_t>(ring), 0.0);
        m_mask = static_cast<int32_t>(ring - 1);
    }
    reset();
}

// The head's engine takes a written impulse over one partition per block
// from its first block on, each before its first use, so that a fresh or
// reset head convolves from the first sample on.
void CLongConvolver::loadHead()
{
    std::copy(m_headTaps.begin(), m_headTaps.end(), m_head.workingImpulse());
}

void CLongConvolver::reset()
{
    m_head.reset();
    loadHead();
    std::fill(m_history.begin(), m_history.end(), 0.0);
    std::fill(m_output.begin(), m_output.end(), 0.0);
    for (auto& level : m_levels)
        level->reset();
    m_time = 0;
    m_position = 0;
    m_lastWork = SBlockWork();
}

size_t CLongConvolver::bytes() const
{
    // The head's share, from its geometry: its impulse twice over, its
    // block buffers and, per partition, an impulse and an input spectrum
    // (B + 1 bins rounded up to four, real and imaginary parts).
    const size_t B = static_cast<size_t>(m_head.blockSize());
    const size_t N = static_cast<size_t>(m_head.size());
    const size_t spectrum = 2 * ((B + 1 + 3) / 4 * 4);
    const size_t spectra = 2 * static_cast<size_t>(m_head.partitions()) + 4;
    const size_t head = sizeof(double) * (2 * N + 15 * B + 6 * (B + 1) + spectra * spectrum);
    size_t total = sizeof(*this) + head;
    total += sizeof(double) * (m_headTaps.capacity() + m_history.capacity() + m_output.capacity());
    for (const auto& level : m_levels)
        total += sizeof(CSlicedPartitionLevel) + level->bytes();
    return total;
}

// The run, cut at the head's block boundaries: the inputs go into the
// history ring before the head overwrites them with its outputs, the
// levels' outputs are added and their ring cleared, and at each boundary
// the levels do their slice.
template <int W, bool Fused>
ZELVAR_ENGINE_INLINE void CLongConvolver::runInSteps(double* v, int32_t count, int32_t stride)
{
    const bool levels = !m_levels.empty();
    int32_t done = 0;
    while (done < count)
    {
        const int32_t take = std::min(count - done, kBlockSize - m_position);
        double* at = v + static_cast<ptrdiff_t>(done) * stride;
        // A block never straddles the end of the rings (their size is a
        // multiple of the block).
        const size_t ring = static_cast<size_t>(m_time & m_mask);
        if (levels)
            for (int32_t i = 0; i < take; ++i)
                m_history[ring + static_cast<size_t>(i)] = at[static_cast<ptrdiff_t>(i) * stride];
        m_head.processRun<W, Fused>(at, take, stride);
        if (levels)
        {
            for (int32_t i = 0; i < take; ++i)
            {
                double& y = at[static_cast<ptrdiff_t>(i) * stride];
                y += m_output[ring + static_cast<size_t>(i)];
                m_output[ring + static_cast<size_t>(i)] = 0.0;
            }
        }
        m_time += take;
        m_position += take;
        done += take;
        if (m_position == kBlockSize)
        {
            m_position = 0;
            if (levels)
                finishBlock();
        }
    }
}

void CLongConvolver::runPortable(CLongConvolver& engine, double* v, int32_t count, int32_t stride)
{
    engine.runInSteps<2, false>(v, count, stride);
}

#if ZELVAR_WIDE_VECTORS
ZELVAR_WIDE_TARGET void CLongConvolver::runWide(CLongConvolver& engine, double* v, int32_t count, int32_t stride)
{
    engine.runInSteps<4, true>(v, count, stride);
}

ZELVAR_WIDEST_TARGET void CLongConvolver::runWidest(CLongConvolver& engine, double* v, int32_t count, int32_t stride)
{
    engine.runInSteps<8, true>(v, count, stride);
}
#endif

// The loops are chosen as the head's own process() chooses them; process()
// is a run of one sample, so runs and single samples compute alike.
void CLongConvolver::processRun(double* v, int32_t count, int32_t stride)
{
#if ZELVAR_WIDE_VECTORS
    if (useWidestVectors())
    {
        runWidest(*this, v, count, stride);
        return;
    }
    if (useWideVectors())
    {
        runWide(*this, v, count, stride);
        return;
    }
#endif
    runPortable(*this, v, count, stride);
}

double CLongConvolver::process(double x)
{
    processRun(&x, 1, 1);
    return x;
}

void CLongConvolver::finishBlock()
{
    SBlockWork work;
    for (auto& level : m_levels)
    {
        const CSlicedPartitionLevel::SWork slice = level->advance(m_time, m_history.data(), m_output.data(), m_mask);
        work.cost += slice.cost;
        work.items += slice.items;
        work.largestTransform = std::max(work.largestTransform, slice.largestTransform);
    }
    m_lastWork = work;
}
