// A zero-latency convolution with a long, fixed impulse (a player's cabinet
// response of up to some seconds: millions of taps at the highest sample
// rates) at a small, bounded cost per sample:
//   y[n] = sum over k < L of h[k] x[n - k],
// the output for input x[n] formed as x[n] is pushed.
//
// The impulse is split into non-uniform partitions:
//  - the head, taps [0, 2048) (fewer for a shorter impulse: a power of two
//    count of 64-tap partitions), streams through the product's
//    zero-latency engine (CZeroLatencyConvolver, blocks of B = 64: its
//    first partition in the time domain, the rest in the frequency domain
//    at each block end);
//  - levels of uniform partitions further out, each level's partitions four
//    times the size of the last's and starting four times as far: six
//    partitions of 1024 taps from tap 2048, six of 4096 from 8192, six of
//    16384 from 32768, and so on up to partitions of 2^22 taps, whose level
//    takes all the taps left; the last level built has as many partitions
//    as the impulse needs. Each level (CSlicedPartitionLevel) convolves in
//    the frequency domain with its own block of P samples, and starts 2P
//    taps out, which gives it P samples to do the work of each of its
//    blocks: that work is cut into P/64 slices of about equal cost, one
//    done at each 64-sample block boundary of the head, its large
//    transforms computed in small steps (CSlicedRealFFT).
// So every block boundary does the head's block end and one slice of each
// level: the work of a boundary grows with the number of levels (the
// logarithm of the length), not with the length, and no boundary ever
// pays for a whole large transform. Partitions that are all zero are left
// out of every sum, and a level with no live partition is not built.
//
// The inputs are kept in a history ring the levels read their blocks
// from, and the levels add their outputs into an output ring ahead of
// time; each sample's output is the head's output plus the ring's value,
// which is then cleared.
//
// Everything is built in the constructor (which may take a while for
// millions of taps, and throws std::bad_alloc when memory runs out);
// process, processRun and reset allocate nothing, lock nothing and do no
// I/O. The impulse is the engine's for its whole life: a new one needs a
// new engine.
#pragma once

#include "spectral/SlicedPartitionLevel.h"
#include "spectral/WideVectors.h"
#include "spectral/ZeroLatencyConvolver.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CLongConvolver
{
public:
    // The head's block: level work is done at the boundaries of these.
    static constexpr int32_t kBlockSize = 64;
    // Taps the head covers at most.
    static constexpr int32_t kHeadLength = 2048;
    // Longest impulse accepted (about 175 s at 384 kHz).
    static constexpr int32_t kMaxLength = 1 << 26;

    // Builds everything from impulse[0 .. length). Throws
    // std::invalid_argument for a length below 1 or above kMaxLength (or a
    // null impulse), std::bad_alloc when memory runs out.
    CLongConvolver(const double* impulse, int32_t length);

    CLongConvolver(const CLongConvolver&) = delete;
    CLongConvolver& operator=(const CLongConvolver&) = delete;

    // The output for input x, x pushed: the sum of h[k] x[n - k] over
    // k = 0 .. length - 1, with no delay.
    double process(double x);
    // process() on v[0], v[stride], ... (count samples) in turn, in place;
    // gives bit for bit what process() gives, for runs of any length that
    // start at any point of the blocks.
    void processRun(double* v, int32_t count, int32_t stride);
    // Back to silence: the history is cleared, the impulse kept. No
    // allocation.
    void reset();

    int32_t length() const { return m_length; }

    // ---- Diagnostics ----
    // The work the last block boundary did: the levels' slices (estimated
    // cost, items, largest transform; see CSlicedPartitionLevel), the
    // head's own block end being the same at every boundary.
    struct SBlockWork
    {
        double cost = 0.0;
        int32_t items = 0;
        int32_t largestTransform = 0;
    };
    const SBlockWork& lastBlockWork() const { return m_lastWork; }
    int32_t levels() const { return static_cast<int32_t>(m_levels.size()); }
    const CSlicedPartitionLevel& level(int32_t i) const { return *m_levels[static_cast<size_t>(i)]; }
    // Taps the head covers.
    int32_t headLength() const { return m_head.size(); }
    // Bytes allocated by the engine (the head, the levels and the rings).
    size_t bytes() const;

private:
    template <int W, bool Fused>
    void runInSteps(double* v, int32_t count, int32_t stride);
    static void runPortable(CLongConvolver& engine, double* v, int32_t count, int32_t stride);
#if ZELVAR_WIDE_VECTORS
    static void runWide(CLongConvolver& engine, double* v, int32_t count, int32_t stride);
    static void runWidest(CLongConvolver& engine, double* v, int32_t count, int32_t stride);
#endif
    void finishBlock();
    void loadHead();

    int32_t m_length;
    CZeroLatencyConvolver m_head;
    std::vector<double> m_headTaps;  // the head's taps, written again after a reset
    std::vector<std::unique_ptr<CSlicedPartitionLevel>> m_levels;
    std::vector<double> m_history;   // ring: inputs by sample number
    std::vector<double> m_output;    // ring: the levels' outputs by sample number
    int32_t m_mask = 0;              // ring size less one
    int64_t m_time = 0;              // samples pushed
    int32_t m_position = 0;          // within the head's block
    SBlockWork m_lastWork;
};
