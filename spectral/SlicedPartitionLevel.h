// One level of the long convolver's non-uniform partitioning: partitions
// of P taps, taps [D, D + count P) of the impulse, convolved in the
// frequency domain by uniformly partitioned overlap-save with a
// frequency-domain delay line, its work spread thinly over time.
//
// Input block c (inputs [c P, (c + 1) P)) is complete at sample (c + 1) P.
// Its job is:
//  - X_c, the 2P-point spectrum of inputs [(c - 1) P, (c + 1) P), replaces
//    the oldest input spectrum in a ring of `count`;
//  - Y = sum over live partitions j of H_j X_{c - j}, H_j the spectrum of
//    partition j zero-padded to 2P (partitions that are all zero are left
//    out);
//  - the second half of Y's inverse is the level's share of outputs
//    [c P + D, (c + 1) P + D), added into the caller's output ring.
// The job is a fixed list of small items (the steps of CSlicedRealFFT and
// runs of bins of the sum), cut into S = P / B slices of about equal
// estimated cost. The caller calls advance() at every boundary of its
// B-sample blocks; the slices of job c run at the boundaries after samples
// (c + 1) P + i B, i = 0 .. S - 1, the last of them before output
// (c + 2) P - B is read. So with D >= 2P every output the job feeds is
// complete before it is due, and no boundary does more than one slice of
// each level.
//
// The caller keeps the input history and the output accumulator as rings
// of a power-of-two size (at least 3P and at least D + P), indexed by
// sample number; the level reads inputs from the history ring and adds
// into the output ring, which the caller reads and clears sample by
// sample.
//
// Everything is allocated in the constructor.
#pragma once

#include "spectral/SlicedRealFFT.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CSlicedPartitionLevel
{
public:
    // The work one advance() did: its estimated cost (the unit of
    // CSlicedRealFFT), the items run and the largest transform among them.
    struct SWork
    {
        double cost = 0.0;
        int32_t items = 0;
        int32_t largestTransform = 0;
    };

    // taps: impulse values h[D .. D + tapCount), tapCount >= 1. P and B
    // powers of two, B <= P / 2, D >= 2P. Partitions from the last one that
    // is not all zero on are left out.
    CSlicedPartitionLevel(const double* taps, int32_t tapCount, int32_t partitionSize, int32_t offset,
                          int32_t blockSize);

    CSlicedPartitionLevel(const CSlicedPartitionLevel&) = delete;
    CSlicedPartitionLevel& operator=(const CSlicedPartitionLevel&) = delete;

    // True when some tap of `taps` is not zero (a level for them is worth
    // building).
    static bool anyNonZero(const double* taps, int32_t tapCount);

    // Clears the input spectra and the job in progress.
    void reset();

    // At a block boundary, `time` samples having been pushed (a multiple of
    // B): runs this boundary's slice of the job in progress. history and
    // output are the caller's rings, mask their size less one.
    SWork advance(int64_t time, const double* history, double* output, int32_t mask);

    int32_t partitionSize() const { return m_partitionSize; }
    int32_t offset() const { return m_offset; }
    // Partitions kept (up to the last live one) and those not all zero.
    int32_t partitions() const { return m_partitions; }
    int32_t livePartitions() const { return m_live; }
    int32_t slices() const { return m_slices; }
    // Estimated cost of a whole job and of the largest slice.
    double jobCost() const { return m_jobCost; }
    double largestSliceCost() const { return m_largestSlice; }
    // Bytes allocated for this level.
    size_t bytes() const;

private:
    enum class Phase
    {
        Load,
        ForwardColumns,
        ForwardRows,
        Split,
        Multiply,
        Fold,
        InverseRows,
        InverseColumns,
        Store,
    };
    static constexpr int32_t kPhases = 9;

    void startJob(int64_t job);
    void runItem(Phase phase, int32_t item);
    double itemCost(Phase phase, int32_t item) const;
    int32_t phaseItems(Phase phase) const;
    int32_t itemTransformSize(Phase phase) const;

    int32_t m_partitionSize; // P
    int32_t m_offset;        // D
    int32_t m_blockSize;     // B
    int32_t m_slices;        // S = P / B
    int32_t m_partitions;    // count
    int32_t m_live;
    int32_t m_stride;        // doubles per spectrum
    int32_t m_binsPerItem;   // bins of the sum per item
    double m_byteCost;       // estimated cost of a byte fetched from memory (see CSlicedRealFFT)
    double m_jobCost = 0.0;
    double m_largestSlice = 0.0;

    CSlicedRealFFT m_fft;
    std::vector<int32_t> m_livePartition;  // live: the partition index j of each
    std::vector<double> m_impulseRe;       // live: H_j
    std::vector<double> m_impulseIm;
    std::vector<double> m_inputRe;         // count: X ring
    std::vector<double> m_inputIm;
    std::vector<const double*> m_termHr;   // live: the sum's terms for the job in progress
    std::vector<const double*> m_termHi;
    std::vector<const double*> m_termXr;
    std::vector<const double*> m_termXi;

    // The job as items: phase p's items are [m_phaseStart[p], m_phaseStart[p + 1])
    // in the job's order, and slice i runs items [m_sliceEnd[i - 1], m_sliceEnd[i]).
    int32_t m_phaseStart[kPhases + 1] = {};
    std::vector<int32_t> m_sliceEnd;       // S

    // The job in progress.
    bool m_active = false;
    int32_t m_cursor = 0;          // next item
    int32_t m_newestSlot = 0;      // X ring slot of X_c
    CSlicedRealFFT::SPorts m_ports;
};
