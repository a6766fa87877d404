// The partitioned FFT convolution written literally, one bin of spectral
// multiply-accumulate per sample through CSpectrumRing and three 2B-point
// ARFFT/BRFFT transforms at the end of every B-sample block. It defines
// what the streaming engine computes: CStreamingConvolver, which the
// filters and the cabinet use, is an exact re-organisation of the same
// arithmetic and is tested against this class sample by sample.
//
// Users write the impulse they want convolved into
// workingImpulse()[firstOffset() .. endOffset()). A rewritten impulse needs
// no reset: each partition is gathered afresh once per P blocks, sample by
// sample, so a new response replaces the old one partition by partition
// while the stream runs on.
//
// Latency: an input sample comes out 2B - 1 samples later (127 for B 64,
// 63 for B 32), on top of the impulse response's own delay.
//
// The engine allocates only in its constructor.
#pragma once

#include "spectral/RFFT.h"
#include "spectral/SpectrumRing.h"
#include "spectral/StreamingGeometry.h"

#include <complex>
#include <cstdint>
#include <vector>

class CStreamingConvolverReference
{
public:
    using Complex = std::complex<double>;

    // N: length of the working impulse. impulseLength / B partitions of B
    // samples cover working impulse indices [firstOffset, firstOffset +
    // impulseLength). Sizes are rounded down to powers of two (B >= 2) and
    // the partitions are trimmed to fit inside N, so no combination of
    // arguments can make streaming leave its buffers.
    CStreamingConvolverReference(int32_t N, int32_t impulseLength, int32_t B, int32_t firstOffset, int32_t channel);

    CStreamingConvolverReference(const CStreamingConvolverReference&) = delete;
    CStreamingConvolverReference& operator=(const CStreamingConvolverReference&) = delete;

    // Pushes one input sample; call getOutput() afterwards for the output.
    void processSample(double x);
    double getOutput() const { return m_outputBlock[static_cast<size_t>(m_position)]; }

    // As the fast engine's: samples left in the block, an output of the
    // block known ahead of its input, and count samples pushed at once.
    int32_t framesToBlockEnd() const { return m_hop - m_position; }
    double outputAhead(int32_t ahead) const { return m_outputBlock[static_cast<size_t>(m_position + ahead)]; }
    void processRun(const double* in, double* out, int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            processSample(in[i]);
            out[i] = getOutput();
        }
    }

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
    CStreamingConvolverReference(const SStreamingGeometry& geometry, int32_t channel);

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
