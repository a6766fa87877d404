// The block-delayed fast streaming engine: a uniformly partitioned FFT
// convolution of one channel with a working impulse response, B samples per
// block and P partitions of B samples, 2B - 1 samples late. The spectral
// filters streamed on it until the zero-latency engine
// (ZeroLatencyConvolver.h) took its place; it remains in the ZelvarBlockDelayed
// build, the measure of what streaming without delay costs.
//
// Users own one engine each and write the impulse they want convolved into
// workingImpulse()[firstOffset() .. endOffset()):
//  - CFFTFilter (N 2048, B 64) writes window x gain x designed impulse;
//  - the cabinet convolver (N 1024, impulse length 1024, B 32) keeps its own
//    slots, weights and windows and rewrites the same range with their
//    weighted sum in its rebuildImpulse, then forwards processSample and
//    getOutput to the engine unchanged.
// A rewritten impulse needs no reset: the partitions are gathered in turn,
// one per block and sample by sample, so a new response replaces the old one
// partition by partition while the stream runs on. A partition gathered
// while the impulse changed mid-block holds the old values before the
// change and the new ones after it.
//
// Output during block r + 1 is the inverse of sum_p H_p X_{r-p}, overlap-
// added: X_b is the spectrum of input block b, H_p that of partition p as
// last gathered. CStreamingConvolverReference spells this out literally,
// one bin per sample; this engine computes the same sums (equal up to
// rounding) in a cheaper order:
//  - per sample it only stores the input sample and gathers one impulse
//    sample; all spectral work happens at the block end;
//  - the spectra and their sum of products are CPartitionedSum's: split
//    real/imaginary arrays, a partition gathered all zero left out of the
//    sum (its products are zero for any finite input);
//  - a gathered partition is re-transformed only when it differs from the
//    one transformed last time;
//  - the 2B-point transforms are CFastRealFFT instead of ARFFT/BRFFT, and
//    the forward ones skip the zero half of their input;
//  - the transforms and the multiply-accumulate run an AVX2/FMA build of
//    their loops where the processor has it (WideVectors.h).
// Fused multiply-adds and the different transform round differently, so
// outputs agree with the literal engine to about 1e-15 of their magnitude,
// not bit for bit.
//
// Latency: an input sample comes out 2B - 1 samples later (127 for B 64,
// 63 for B 32), on top of the impulse response's own delay.
//
// The engine allocates only in its constructor. Rewriting the impulse and
// streaming must not run at the same time on one engine; keeping them apart
// is the owner's task.
#pragma once

#include "spectral/PartitionedSum.h"
#include "spectral/StreamingGeometry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CStreamingConvolver
{
public:
    // N: length of the working impulse. impulseLength / B partitions of B
    // samples cover working impulse indices [firstOffset, firstOffset +
    // impulseLength), fitted as fitStreamingGeometry describes.
    CStreamingConvolver(int32_t N, int32_t impulseLength, int32_t B, int32_t firstOffset, int32_t channel);

    CStreamingConvolver(const CStreamingConvolver&) = delete;
    CStreamingConvolver& operator=(const CStreamingConvolver&) = delete;

    // Pushes one input sample; call getOutput() afterwards for the output.
    void processSample(double x)
    {
        const size_t pos = static_cast<size_t>(m_position);
        m_inputBlock[pos] = x;
        m_gathered[pos] = m_workingImpulse[static_cast<size_t>(m_partitionOffset) + pos];
        if (++m_position == m_blockSize)
            finishBlock();
    }
    double getOutput() const { return m_outputBlock[static_cast<size_t>(m_position)]; }

    // Samples that can still be pushed before the current block ends (1..B).
    int32_t framesToBlockEnd() const { return m_blockSize - m_position; }
    // The output getOutput() will give after `ahead` more samples
    // (1 <= ahead < framesToBlockEnd()): it is already known.
    double outputAhead(int32_t ahead) const { return m_outputBlock[static_cast<size_t>(m_position + ahead)]; }
    // The same as count processSample/getOutput pairs, input in[i], output
    // out[i], for count <= framesToBlockEnd(); in and out may be the same.
    void processRun(const double* in, double* out, int32_t count);

    // Zeroes the working impulse and every streaming buffer and restarts
    // the block and partition counters.
    void reset();

    double* workingImpulse() { return m_workingImpulse.data(); }
    const double* workingImpulse() const { return m_workingImpulse.data(); }

    int32_t size() const { return m_size; }
    int32_t partitions() const { return m_partitions; }
    int32_t blockSize() const { return m_blockSize; }
    int32_t firstOffset() const { return m_firstOffset; }
    int32_t endOffset() const { return m_endOffset; }
    int32_t channel() const { return m_channel; }
    int32_t latency() const { return 2 * m_blockSize - 1; }

private:
    explicit CStreamingConvolver(const SStreamingGeometry& geometry, int32_t channel);

    void finishBlock();

    std::vector<double> m_workingImpulse; // N

    int32_t m_size;            // N
    int32_t m_partitions;      // P
    int32_t m_blockSize;       // B
    int32_t m_position;        // 0 .. B-1 within the block
    int32_t m_partition;       // index of the partition being gathered
    int32_t m_partitionOffset; // its start in the working impulse
    int32_t m_firstOffset;
    int32_t m_endOffset;       // first offset + B P
    int32_t m_channel;

    std::vector<double> m_inputBlock;  // B input samples (transformed zero-padded)
    std::vector<double> m_gathered;    // B: the partition being gathered
    std::vector<double> m_transformed; // P B: each partition as last transformed
    std::vector<double> m_blockOut;    // 2B: inverse of the output spectrum
    std::vector<double> m_outputBlock; // 2B: this block's output; upper half is the tail
    CPartitionedSum m_sum;
};
