// The spectral half of a uniformly partitioned convolution: the spectra of
// P impulse partitions and of the last P input blocks, and once per block
// their sum of products
//   S = sum over p of H_p X_{newest - p},
// H_p the spectrum of impulse partition p, X_b that of input block b, each
// a block of B samples zero-padded to 2B and kept as its B + 1 bins in
// split real/imaginary arrays, one contiguous run per spectrum, so that the
// multiply-accumulate over bins is a plain vectorisable loop. The streaming
// engines own one each and decide which blocks and partitions go in.
//
// A partition whose spectrum is all zero is left out of the sums. Where the
// processor has AVX2 and FMA, every other block computes its own sum and
// the next block's terms with p >= 1 in one pass (they use the same input
// spectra, one slot further on), and the next block only adds its p = 0
// term; a partition rewritten in between makes the next block compute its
// sum alone. Fused multiply-adds round differently from the portable loops,
// so sums agree with a plain bin-by-bin sum to about 1e-15 of their
// magnitude, not bit for bit.
//
// Everything is allocated in the constructor.
#pragma once

#include "spectral/FastRealFFT.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CPartitionedSum
{
public:
    // B a power of two (at least 2), P a power of two.
    CPartitionedSum(int32_t blockSize, int32_t partitions);

    CPartitionedSum(const CPartitionedSum&) = delete;
    CPartitionedSum& operator=(const CPartitionedSum&) = delete;

    // Zeroes every spectrum and the sums; every partition is left out.
    void reset();

    // B samples, zero-padded to 2B, become the newest input spectrum; the
    // oldest leaves the ring.
    void addInput(const double* samples);
    // B samples, zero-padded to 2B, become partition p's spectrum.
    void setPartition(int32_t p, const double* samples);
    // Partition p's spectrum given as bins (B + 1 each); `live` false
    // declares it all zero.
    void setPartitionSpectrum(int32_t p, const double* re, const double* im, bool live);

    // Forms the block's sum (sumRe/sumIm, B + 1 bins). partitionsChangeNext
    // tells that a partition will be rewritten before the next form(), so
    // the sum is not to be paired with the next one.
    void form(bool partitionsChangeNext);
    const double* sumRe() const { return m_sumRe.data(); }
    const double* sumIm() const { return m_sumIm.data(); }

    const double* partitionRe(int32_t p) const { return m_impulseRe.data() + slot(p); }
    const double* partitionIm(int32_t p) const { return m_impulseIm.data() + slot(p); }
    bool live(int32_t p) const { return m_live[static_cast<size_t>(p)] != 0; }

    // The 2B-point transform the spectra are made with.
    CFastRealFFT& transform() { return m_fft; }
    int32_t bins() const { return m_bins; }

private:
    size_t slot(int32_t p) const { return static_cast<size_t>(p) * static_cast<size_t>(m_stride); }
    void accumulate();

    int32_t m_partitions;      // P
    int32_t m_bins;            // B + 1 bins kept per spectrum
    int32_t m_stride;          // distance between two stored spectra
    int32_t m_newestInput = 0; // slot of the newest input spectrum
    bool m_partialReady = false;
    std::vector<unsigned char> m_live; // P: partition's spectrum is not all zero
    std::vector<const double*> m_productHr; // P: the live products of a block's sum
    std::vector<const double*> m_productHi;
    std::vector<const double*> m_productXr;
    std::vector<const double*> m_productXi;
    std::vector<double> m_impulseRe;   // P spectra of the partitions
    std::vector<double> m_impulseIm;
    std::vector<double> m_inputRe;     // P spectra of the last input blocks (ring)
    std::vector<double> m_inputIm;
    std::vector<double> m_sumRe;       // the block's sum
    std::vector<double> m_sumIm;
    std::vector<double> m_partialRe;   // the next block's sum without its p = 0 term
    std::vector<double> m_partialIm;
    CFastRealFFT m_fft;
};
