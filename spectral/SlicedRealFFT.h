// A real FFT of F = 2n points (n a power of two, at least 256) that can be
// computed a little at a time: every transform is a fixed list of small
// steps, and a caller may run them spread over many calls, as the long
// convolver does to keep each audio block's share of a large transform
// small.
//
// The complex transform of n points behind it is a four-step one: the n
// values are a matrix of R rows by C columns (n = R C, row r holding values
// r C .. r C + C - 1), and
//  1. each column is transformed (R points) in place by radix-2 decimation
//     in frequency, eight columns at a time: the run of eight is copied into
//     a contiguous buffer, where each butterfly is one vector operation on
//     a row's eight values, and copied back; its results come out in
//     bit-reversed row order;
//  2. each row is multiplied by its twiddle factors and transformed (C
//     points: the Stockham transform of StockhamWide.h where the processor
//     has AVX2, a radix-2 one elsewhere).
// The result stays where the steps leave it: bin k = k2 + R k1 (k2 < R,
// k1 < C) is kept at index rev(k2) C + k1, rev reversing the bits of a row
// index, so that nothing is transposed. Spectra in this order can be
// multiplied bin by bin like any others; bin n (the real Nyquist bin) is
// kept at index n. C is at most 256 up to n = 2^19 (R is then at most
// 2048), and no transform of more than 2048 points appears below n = 2^22.
//
// Around it the usual even/odd split turns the complex transform into a
// real one: samples 2m and 2m + 1 are the real and imaginary parts of
// complex value m, and a split pass pairs bins k and n - k (row rev(k2)
// with row rev(R - k2) read backwards) to form the n + 1 bins of the real
// signal's spectrum. The inverse runs the same steps backwards: a fold
// pass, then the forward steps on the swapped real and imaginary arrays,
// which computes the unscaled inverse (the 1/F is applied in the fold),
// the columns by decimation in time so that the samples come out in order.
//
// The transform works in its own buffer (n + 1 complex values). A forward
// transform is: load the samples, the columns, the rows, the split into a
// spectrum; an inverse one: put the spectrum into the buffer, fold, the
// rows, the columns, store the samples. Each of these passes is a number of
// items of an estimated cost, which the caller may run in any grouping as
// long as it keeps their order: rows and pairs of rows are grouped into
// items of about the same cost, and a column run's work is one item when
// it is small, else cut into copies of row ranges, groups of stages and,
// when one stage is too much for an item, ranges of a stage's butterflies.
//
// All tables and buffers are allocated in the constructor.
#pragma once

#include "spectral/StockhamWide.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CSlicedRealFFT
{
public:
    // The passes of a forward and an inverse transform, in order.
    enum class Pass
    {
        Load,           // samples into the buffer
        ForwardColumns, // step 1
        ForwardRows,    // step 2
        Split,          // the buffer into a spectrum
        Fold,           // the spectrum in the buffer, folded for the inverse
        InverseRows,
        InverseColumns,
        Store,          // the second half of the samples out of the buffer
    };

    // size F: a power of two of at least 512 (others are rounded up).
    // byteCost: the estimated cost of a byte that has to
    // come from beyond the caches (see itemCost), which sets how finely
    // the passes are cut into items.
    explicit CSlicedRealFFT(int32_t size, double byteCost = 0.0);

    CSlicedRealFFT(const CSlicedRealFFT&) = delete;
    CSlicedRealFFT& operator=(const CSlicedRealFFT&) = delete;

    int32_t size() const { return 2 * m_half; }
    // Bins of the real signal's spectrum: n + 1.
    int32_t bins() const { return m_half + 1; }
    // Distance between two spectra stored one after another: bins rounded
    // up to a multiple of 32 doubles (the padding is kept zero).
    int32_t stride() const { return m_half + 32; }
    int32_t rows() const { return m_rows; }
    int32_t columns() const { return m_columns; }
    // Where bin k (0..n) is kept in a spectrum.
    int32_t binIndex(int32_t k) const;
    // Bytes allocated for tables and buffers.
    size_t bytes() const;

    // ---- Steps ----
    int32_t items(Pass pass) const;
    // Estimated cost of an item of a pass (about nanoseconds on the machine
    // the costs were measured on): its arithmetic in cache plus the bytes
    // it moves times the byte cost given to the constructor.
    double itemCost(Pass pass, int32_t item) const;
    // The longest transform an item of the pass works on (0 for none).
    int32_t itemTransformSize(Pass pass) const;

    // Where the passes that touch data outside the buffer find it:
    // samples[(start + i) & mask] is sample i of the transform's input
    // (Load) and output[(outputStart + i - n) & mask] gains sample i of
    // the inverse, for i in [n, 2n) (Store: only the second half is kept,
    // as an overlap-save convolution needs). Rows are read and written as
    // runs of 2C samples, so start, outputStart and mask + 1 are multiples
    // of 2C. spectrumRe/Im receive the spectrum (Split).
    struct SPorts
    {
        const double* samples = nullptr;
        double* output = nullptr;
        int32_t start = 0;
        int32_t outputStart = 0;
        int32_t mask = 0;
        double* spectrumRe = nullptr;
        double* spectrumIm = nullptr;
    };
    void run(Pass pass, int32_t item, const SPorts& ports);

    // The buffer: n + 1 complex values (stride() allocated). Before Fold it
    // must hold the spectrum to invert, in this transform's order.
    double* bufferRe() { return m_re.data(); }
    double* bufferIm() { return m_im.data(); }

    // ---- Whole transforms (not for the audio thread's real-time path: they
    // run every step at once) ----
    // The n + 1 bins of F samples, unscaled, in this transform's order, into
    // re/im (stride() doubles each).
    void forward(const double* samples, double* re, double* im);
    // F samples from a spectrum in this transform's order, scaled by 1/F,
    // so that inverse(forward(x)) = x.
    void inverse(const double* re, const double* im, double* samples);

private:
    // One step of a run of columns: copying rows [from, to) of the run in
    // or out, or stages [first, last) over butterflies [from, to), or all
    // of them at once.
    struct SColumnStep
    {
        enum Kind
        {
            All,
            Gather,
            Stages,
            Scatter,
        };
        Kind kind;
        int32_t first, last;
        int32_t from, to;
        double cost;
    };

    void planColumns();
    double rowValueCost() const;
    void columnStep(int32_t item, bool inverse);
    void rowForward(int32_t row);
    void rowInverse(int32_t row);
    void transformRow(double* re, double* im);
    void split(int32_t pair, double* re, double* im);
    void fold(int32_t pair);

    int32_t m_half;     // n
    int32_t m_rows;     // R
    int32_t m_columns;  // C
    int32_t m_rowBits;  // log2 R
    int32_t m_columnBits;
    double m_byteCost;
    int32_t m_rowsPerItem;
    int32_t m_loadRowsPerItem; // Load and Store
    int32_t m_pairsPerItem;
    std::vector<SColumnStep> m_columnSteps; // the steps of each run of columns
    std::vector<int32_t> m_rowReversed;   // R: rev(r)
    std::vector<double> m_columnTwiddles; // R: exp(-i 2 pi j / R), j < R/2, re then im
    std::vector<double> m_rowTwiddleRe;   // n: row rev(k2), element j1: exp(-i 2 pi j1 k2 / n)
    std::vector<double> m_rowTwiddleIm;
    std::vector<double> m_splitRe;        // (R/2 + 1) C: exp(-i pi (k2 + R k1) / n), row k2, element k1
    std::vector<double> m_splitIm;
    std::vector<double> m_run;            // R rows of a run of columns, worked on contiguously
    std::vector<double> m_re;             // the buffer
    std::vector<double> m_im;
    // The row transform: Stockham (wide) or radix-2 (portable) tables.
    CStockhamPlan m_plan;
    std::vector<int32_t> m_columnReversed; // C
    std::vector<double> m_stageRe;         // C: per-stage twiddles of the portable row transform
    std::vector<double> m_stageIm;
    std::vector<double> m_rowRe;           // C: work row
    std::vector<double> m_rowIm;
    std::vector<double> m_otherRe;         // C: the Stockham transform's second buffer
    std::vector<double> m_otherIm;
};
