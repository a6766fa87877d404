// The streaming half of the spectral filters: a uniformly partitioned FFT
// convolution of one channel with a working impulse response, doing one bin
// of spectral multiply-accumulate per sample and three 2B-point transforms
// at the end of every B-sample block.
//
// Users own one engine each and write the impulse they want convolved into
// workingImpulse()[firstOffset() .. endOffset()):
//  - CFFTFilter (N 2048, B 64) writes window x gain x designed impulse;
//  - the cabinet convolver (N 1024, impulse length 1024, B 32) keeps its own
//    slots, weights and windows and rewrites the same range with their
//    weighted sum in its rebuildImpulse, then forwards processSample and
//    getOutput to the engine unchanged.
// A rewritten impulse needs no reset: each partition is gathered afresh once
// per P blocks, so a new response replaces the old one partition by
// partition while the stream runs on.
//
// Latency: an input sample comes out 2B - 1 samples later (127 for B 64,
// 63 for B 32), on top of the impulse response's own delay.
//
// The engine allocates only in its constructor. Rewriting the impulse and
// streaming must not run at the same time on one engine; keeping them apart
// is the owner's task.
#pragma once

#include "spectral/RFFT.h"
#include "spectral/SpectrumRing.h"

#include <complex>
#include <cstdint>
#include <vector>

class CStreamingConvolver
{
public:
    using Complex = std::complex<double>;

    // N: length of the working impulse. impulseLength / B partitions of B
    // samples cover working impulse indices [firstOffset, firstOffset +
    // impulseLength). Sizes are rounded down to powers of two (B >= 2) and
    // the partitions are trimmed to fit inside N, so no combination of
    // arguments can make streaming leave its buffers.
    CStreamingConvolver(int32_t N, int32_t impulseLength, int32_t B, int32_t firstOffset, int32_t channel);

    CStreamingConvolver(const CStreamingConvolver&) = delete;
    CStreamingConvolver& operator=(const CStreamingConvolver&) = delete;

    // Pushes one input sample; call getOutput() afterwards for the output.
    void processSample(double x);
    double getOutput() const { return m_outputBlock[static_cast<size_t>(m_position)]; }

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
    struct Geometry
    {
        int32_t size;
        int32_t blockSize;
        int32_t partitions;
        int32_t firstOffset;
    };
    static Geometry fitGeometry(int32_t N, int32_t impulseLength, int32_t B, int32_t firstOffset);
    CStreamingConvolver(const Geometry& geometry, int32_t channel);

    std::vector<double> m_workingImpulse; // N

    int32_t m_size;             // N
    int32_t m_partitions;       // P
    int32_t m_blockSize;        // B
    int32_t m_hop;              // samples per block, B
    int32_t m_transformSize;    // F = 2B
    int32_t m_position;         // 0 .. B-1 within the block
    int32_t m_partitionOffset;  // start of the partition being gathered
    int32_t m_ringOrigin;       // first offset, subtracted for ring indices
    int32_t m_firstOffset;
    int32_t m_endOffset;        // first offset + B P
    int32_t m_channel;

    std::vector<double> m_impulseBlock; // F: one partition, then B zeros
    std::vector<double> m_outputBlock;  // F: last block out; upper half is the tail
    std::vector<double> m_inputBlock;   // F: B input samples, then zeros
    std::vector<double> m_tail;         // B
    std::vector<Complex> m_outputSpectrum; // F, accumulated bin by bin

    ARFFT m_impulseTransform;
    ARFFT m_inputTransform;
    BRFFT m_outputTransform;
    CSpectrumRing m_ring;
};
