// The block transforms of the streaming engine: a real FFT of F = 2n points
// (F is 64 or 128 in the amplifier) working on split real/imaginary arrays,
// so that its butterflies and the engine's multiply-accumulate run as plain
// loops the compiler vectorises.
//
// It is a complex transform of n points wrapped in the usual even/odd split
// that turns it into a real transform of 2n points: in the portable build a
// radix-2 decimation in time with per-stage twiddle tables (no running
// products), in the AVX2/FMA build (n >= 16) the Stockham radix-4 transform
// of StockhamWide.h; for F = 128 with AVX-512, RealFFT128Wide.h. Only the
// n + 1 bins 0..n of a real signal's spectrum are kept; bins 0 and n are
// real and their imaginary parts are stored as exact zeros.
//
// Results equal those of ARFFT/BRFFT up to rounding. The loops run in an
// AVX2/FMA build where the processor has it (WideVectors.h). All tables and
// work buffers are allocated in the constructor.
#pragma once

#include "spectral/RealFFT128Wide.h"
#include "spectral/StockhamWide.h"

#include <cstdint>
#include <vector>

struct SFftTables;

class CFastRealFFT
{
public:
    // size F is rounded down to a power of two, at least 4.
    explicit CFastRealFFT(int32_t size);

    CFastRealFFT(const CFastRealFFT&) = delete;
    CFastRealFFT& operator=(const CFastRealFFT&) = delete;

    int32_t size() const { return m_size; }
    // Bins kept per spectrum: F/2 + 1.
    int32_t bins() const { return m_half + 1; }

    // X[k] = sum_j x[j] exp(-i 2 pi j k / F) for k = 0..F/2, unscaled, from
    // F samples; written to re[0..F/2] and im[0..F/2].
    void forward(const double* samples, double* re, double* im);
    // The same for F/2 samples followed by F/2 zeros, reading only the F/2
    // (the streaming engine's blocks are zero-padded to twice their length).
    void forwardZeroPadded(const double* samples, double* re, double* im);
    // The F samples whose spectrum is re/im[0..F/2] (Hermitian extension
    // implied), scaled by 1/F so that inverse(forward(x)) = x.
    void inverse(const double* re, const double* im, double* samples);

private:
    bool wide() const;
    SFftTables tables();
    void transformForward(const double* samples, double* re, double* im, bool upperHalfZero);

    int32_t m_size; // F
    int32_t m_half; // n = F/2, the complex length
    std::vector<int32_t> m_reversed;  // n: bit-reversed index
    std::vector<double> m_stageRe;    // twiddles of every stage, concatenated
    std::vector<double> m_stageIm;
    std::vector<double> m_splitRe;    // exp(-i 2 pi k / F), k = 0..n
    std::vector<double> m_splitIm;
    std::vector<double> m_workRe;     // n
    std::vector<double> m_workIm;     // n
    std::vector<double> m_otherRe;    // n: the wide transform's second buffer
    std::vector<double> m_otherIm;    // n
    std::vector<double> m_padded;     // F: zero-padded input of the portable loops
    CStockhamPlan m_plan;             // the wide transform (n >= 16)
    CRealFFT128Wide m_widest128;      // the 512-bit transforms for F = 128
};
