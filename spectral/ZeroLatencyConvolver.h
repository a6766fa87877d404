// The streaming engine the product's spectral filters and cabinet run on:
// a uniformly partitioned convolution of one channel with its working
// impulse that adds no delay. Each output is the convolution of the working
// impulse with the input up to and including the sample just pushed.
//
// The impulse h (working impulse from firstOffset on, P partitions of B
// samples) is split in two:
//  - the head, partition 0, runs in the time domain; only the part of it
//    that multiplies samples of the current block is computed (the
//    "triangle"), group by group of eight outputs: when a group starts, its
//    sums over the block's earlier groups, one vector per input sample; then
//    each input adds its share to the rest of its own group;
//  - everything else comes from the spectra at the end of each block. At the
//    end of block r, with X_r the spectrum of its inputs and H_p that of
//    partition p (2B-point transforms of zero-padded blocks),
//      S = sum over p >= 1 of H_p X_{r+1-p}  +  H_0 X_r (-1)^k,
//    whose inverse s gives, in its first half, the parts of block r + 1's
//    outputs that come from inputs before block r + 1, except the overlap of
//    the previous sum's second half; the factor (-1)^k moves the head's
//    reach into the next block (H_0 X_r's second half) to the front. Its
//    first half, which lands in s's second half, is block r's own triangle,
//    already output sample by sample, so it is subtracted from the tail.
// So per block the engine does what a block-delayed one does (one forward
// and one inverse transform, P - 1 products, since H_0 (-1)^k and H_1 share
// the input spectrum X_r and are summed beforehand), and per sample it adds
// B/2 products on average, eight at a time, with no horizontal sums.
//
// Changes of the working impulse need no reset. Once per block one
// partition, in turn, is compared with the one transformed last time and
// taken over if it differs, so a new response replaces the old one
// partition by partition, as in the literal engine. Partitions 1 .. P-1 are
// taken over at a block's end, before its sum. The head, which the block's
// own inputs meet in the time domain, is taken over at the start of a
// block, together with the spectrum its reach into the next block is formed
// with, and it comes first: an impulse written before the first sample is
// convolved from the first sample on.
//
// Once an impulse has settled, the output equals the literal engine's
// (CStreamingConvolverReference) advanced by its 2B - 1 samples, up to
// rounding (about 1e-15 of the output's magnitude).
//
// For callers that inline it (the amplifier runs both channels' filters
// stage by stage, processBoth below), process(x) is also available as its
// steps:
//     known = beginSample()                 // before x is known
//     older = olderSum()
//     y     = (known + older) + firstTap() x
//     push<W, Fused>(x, older + firstTap() x)
// push works with vectors of W doubles, and the multiply-adds are fused
// where the build has FMA (Fused); all of it is inlined into the caller and
// built with the caller's instruction set. Only the multiply-add waits for
// x.
//
// The engine allocates only in its constructor. Rewriting the impulse and
// streaming must not run at the same time on one engine; keeping them apart
// is the owner's task.
#pragma once

#include "spectral/PartitionedSum.h"
#include "spectral/StreamingGeometry.h"
#include "spectral/VectorPair.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CZeroLatencyConvolver
{
public:
    // The head's outputs are formed in groups of this many, one vector of
    // doubles (512 bits) per group.
    static constexpr int32_t kGroup = 8;

    // N: length of the working impulse. impulseLength / B partitions of B
    // samples cover working impulse indices [firstOffset, firstOffset +
    // impulseLength), fitted as fitStreamingGeometry describes.
    CZeroLatencyConvolver(int32_t N, int32_t impulseLength, int32_t B, int32_t firstOffset, int32_t channel);

    CZeroLatencyConvolver(const CZeroLatencyConvolver&) = delete;
    CZeroLatencyConvolver& operator=(const CZeroLatencyConvolver&) = delete;

    // The output for input x; x is pushed. Uses the widest vectors the
    // processor has (WideVectors.h).
    double process(double x);
    // The same, kept for getOutput().
    void processSample(double x) { m_output = process(x); }
    double getOutput() const { return m_output; }

    // ---- process(x) in steps, for callers that inline them ----
    // The part of this position's output that comes from inputs before the
    // current block. At the start of a block it first takes a rewritten
    // head over.
    double beginSample()
    {
        if (m_position == 0)
            beginBlock();
        return m_known[static_cast<size_t>(m_position)];
    }
    // The tap the input at this position is multiplied by in its own output.
    double firstTap() const { return m_firstTap; }
    // The part that comes from this block's earlier inputs: the sum of
    // x[m] h[j - m] for m < j, j the current position.
    double olderSum() const { return m_older[m_position & (kGroup - 1)]; }
    // Pushes x; ownSum is older + firstTap() x, the part of its output that
    // comes from this block's inputs (the block end needs it). W is 2, 4
    // or 8.
    template <int W, bool Fused>
    void push(double x, double ownSum);

    // process(x) on v[0], v[stride], ... (count samples) in turn, in place,
    // with the steps above: whole groups of eight from a group's start with
    // the group's sums in registers, the rest sample by sample. Every output
    // comes from the same operations in the same order as process(x).
    template <int W, bool Fused>
    void processRun(double* v, int32_t count, int32_t stride);

    // Zeroes the working impulse and every streaming buffer and restarts
    // the block and partition counters.
    void reset();

    double* workingImpulse() { return m_workingImpulse.data(); }
    const double* workingImpulse() const { return m_workingImpulse.data(); }

    int32_t size() const { return m_size; }
    int32_t partitions() const { return m_partitions; }
    int32_t blockSize() const { return m_blockSize; }
    int32_t position() const { return m_position; }
    int32_t firstOffset() const { return m_firstOffset; }
    int32_t endOffset() const { return m_endOffset; }
    int32_t channel() const { return m_channel; }
    int32_t latency() const { return 0; }

private:
    explicit CZeroLatencyConvolver(const SStreamingGeometry& geometry, int32_t channel);

    // The eight samples of a group from its first, in place.
    template <int W, bool Fused>
    void processGroup(double* v, int32_t stride);

    template <int W, bool Fused>
    void addToGroup(double x, int32_t lane);
    template <int W, bool Fused>
    void formGroup();
    void beginBlock();
    void finishBlock();
    bool compareAndTake(int32_t p);
    void takePartition(int32_t p, const double* samples);
    void updateFirstProduct();

    std::vector<double> m_workingImpulse; // N

    int32_t m_size;            // N
    int32_t m_partitions;      // P
    int32_t m_blockSize;       // B
    int32_t m_position;        // 0 .. B-1 within the block
    int32_t m_partition;       // the partition compared next (0 at a block start)
    int32_t m_firstOffset;
    int32_t m_endOffset;       // first offset + B P
    int32_t m_channel;
    double m_output = 0.0;
    double m_firstTap = 0.0;   // h[0]

    double m_older[kGroup] = {};    // the current group's sums over earlier inputs
    std::vector<double> m_input;    // B: this block's inputs so far
    std::vector<double> m_taps;     // B + 2 kGroup: [kGroup + k] = h[k] for 0 < k < B, zeros elsewhere
    std::vector<double> m_ownSums;  // B: each output's part from its own block's inputs
    std::vector<double> m_known;    // B: each output's part from earlier blocks
    std::vector<double> m_tail;     // B: the second half of the last inverse, less the triangle
    std::vector<double> m_blockOut; // 2B: inverse of the block's sum
    std::vector<double> m_transformed; // P B: each partition as last taken over
    // Spectra (B + 1 bins): H_0 (-1)^k, H_1, and their sum, the product
    // with the newest input spectrum.
    std::vector<double> m_headRe, m_headIm;
    std::vector<double> m_secondRe, m_secondIm;
    std::vector<double> m_firstRe, m_firstIm;
    bool m_headLive = false;
    bool m_secondLive = false;
    // Slot q holds H_{q+1} (slot 0 the sum above), so that the block's sum
    // is sum over q of slot q times X_{r-q}.
    CPartitionedSum m_sum;
};

#define ZELVAR_ENGINE_INLINE ZELVAR_PAIR_INLINE

// sum[i] += x h[i] for the W lanes of one vector.
template <int W, bool Fused>
ZELVAR_ENGINE_INLINE void addScaled(typename SDoubleVector<W>::Type& sum, double x, const double* h)
{
    typename SDoubleVector<W>::Type taps, result = sum;
    __builtin_memcpy(&taps, h, sizeof taps);
    // Lane by lane; the compiler makes one vector operation of it.
    for (int i = 0; i < W; ++i)
        result[i] = multiplyAdd<Fused>(x, taps[i], result[i]);
    sum = result;
}

template <int W, bool Fused>
ZELVAR_ENGINE_INLINE void CZeroLatencyConvolver::push(double x, double ownSum)
{
    const int32_t j = m_position;
    m_ownSums[static_cast<size_t>(j)] = ownSum;
    m_input[static_cast<size_t>(j)] = x;
    m_position = j + 1;
    if (m_position == m_blockSize)
    {
        finishBlock();
        return;
    }
    const int32_t lane = j & (kGroup - 1);
    if (lane == kGroup - 1)
        formGroup<W, Fused>();
    else
        addToGroup<W, Fused>(x, lane);
}

// The input at `lane` of the group reaches the group's later outputs:
// older[c] += x h[c - lane] for c > lane.
template <int W, bool Fused>
ZELVAR_ENGINE_INLINE void CZeroLatencyConvolver::addToGroup(double x, int32_t lane)
{
    static_assert(W == 2 || W == 4 || W == 8, "vectors of 2, 4 or 8 doubles");
    typedef typename SDoubleVector<W>::Type Vector;
    const double* taps = m_taps.data() + (kGroup - lane);
    for (int32_t part = 0; part < kGroup; part += W)
    {
        Vector sum;
        __builtin_memcpy(&sum, m_older + part, sizeof sum);
        addScaled<W, Fused>(sum, x, taps + part);
        __builtin_memcpy(m_older + part, &sum, sizeof sum);
    }
}

// A new group starts at position j = 8a: its outputs' sums over the
// block's inputs so far, older[c] = sum over m < j of x[m] h[j + c - m],
// one vector multiply-add per input, in two chains.
template <int W, bool Fused>
ZELVAR_ENGINE_INLINE void CZeroLatencyConvolver::formGroup()
{
    static_assert(W == 2 || W == 4 || W == 8, "vectors of 2, 4 or 8 doubles");
    typedef typename SDoubleVector<W>::Type Vector;
    const int32_t count = m_position;
    const double* x = m_input.data();
    const double* taps = m_taps.data() + kGroup + count;
    for (int32_t part = 0; part < kGroup; part += W)
    {
        Vector even = {}, odd = {};
        for (int32_t m = 0; m < count; m += 2)
        {
            addScaled<W, Fused>(even, x[m], taps - m + part);
            addScaled<W, Fused>(odd, x[m + 1], taps - m - 1 + part);
        }
        const Vector sum = even + odd;
        __builtin_memcpy(m_older + part, &sum, sizeof sum);
    }
}

// process(x) of one engine in steps, push built with vectors of W doubles
// and the multiply-adds fused or not.
template <int W, bool Fused>
ZELVAR_ENGINE_INLINE double processInSteps(CZeroLatencyConvolver& engine, double x)
{
    const double known = engine.beginSample();
    const double older = engine.olderSum();
    const double tap = engine.firstTap();
    const double y = multiplyAdd<Fused>(tap, x, known + older);
    engine.push<W, Fused>(x, multiplyAdd<Fused>(tap, x, older));
    return y;
}

template <int W, bool Fused>
ZELVAR_ENGINE_INLINE void CZeroLatencyConvolver::processRun(double* v, int32_t count, int32_t stride)
{
    for (int32_t i = 0; i < count;)
    {
        if ((m_position & (kGroup - 1)) == 0 && count - i >= kGroup)
        {
            processGroup<W, Fused>(v + static_cast<ptrdiff_t>(i) * stride, stride);
            i += kGroup;
        }
        else
        {
            double& x = v[static_cast<ptrdiff_t>(i) * stride];
            x = processInSteps<W, Fused>(*this, x);
            ++i;
        }
    }
}

// processInSteps on each sample of a group, unrolled: the group's sums over
// earlier inputs (m_older) stay in registers while each input adds its
// share to the later outputs, as addToGroup does in memory.
template <int W, bool Fused>
ZELVAR_ENGINE_INLINE void CZeroLatencyConvolver::processGroup(double* v, int32_t stride)
{
    static_assert(W == 2 || W == 4 || W == 8, "vectors of 2, 4 or 8 doubles");
    typedef typename SDoubleVector<W>::Type Vector;
    constexpr int32_t kParts = kGroup / W;
    const double firstKnown = beginSample(); // takes the head over at a block's start
    const int32_t j = m_position;
    const double tap = m_firstTap;
    Vector older[kParts];
    __builtin_memcpy(older, m_older, sizeof older);
    for (int32_t lane = 0; lane < kGroup; ++lane)
    {
        double& sample = v[static_cast<ptrdiff_t>(lane) * stride];
        const double x = sample;
        const double known = lane == 0 ? firstKnown : m_known[static_cast<size_t>(j + lane)];
        const double olderSum = older[lane / W][lane % W];
        sample = multiplyAdd<Fused>(tap, x, known + olderSum);
        m_ownSums[static_cast<size_t>(j + lane)] = multiplyAdd<Fused>(tap, x, olderSum);
        m_input[static_cast<size_t>(j + lane)] = x;
        if (lane < kGroup - 1)
        {
            const double* taps = m_taps.data() + (kGroup - lane);
            for (int32_t part = 0; part < kParts; ++part)
                addScaled<W, Fused>(older[part], x, taps + part * W);
        }
    }
    m_position = j + kGroup;
    if (m_position == m_blockSize)
        finishBlock();
    else
        formGroup<W, Fused>();
}

// Two engines side by side (the two channels of a stage), lane by lane the
// operations of processInSteps.
template <int W, bool Fused>
ZELVAR_ENGINE_INLINE DoublePair processBoth(CZeroLatencyConvolver& left, CZeroLatencyConvolver& right, DoublePair x)
{
    const DoublePair known = {left.beginSample(), right.beginSample()};
    const DoublePair older = {left.olderSum(), right.olderSum()};
    const DoublePair tap = {left.firstTap(), right.firstTap()};
    const DoublePair y = multiplyAdd<Fused>(tap, x, known + older);
    const DoublePair own = multiplyAdd<Fused>(tap, x, older);
    left.push<W, Fused>(x[0], own[0]);
    right.push<W, Fused>(x[1], own[1]);
    return y;
}
