// A tube or power-amp stage of both channels without the aliasing of a
// curve run at the host's rate: the "High" quality of the amplifier.
//
// Per host sample and channel:
//  0. at the host rate, a Chebyshev lowpass (LowpassDesign.h: order 5, 60
//     dB from 0.4625 of the rate on, 22.2 kHz at 48 kHz, flat to within 0.01
//     dB up to 15 kHz at 44.1 kHz and above) clears the last stretch below
//     half the rate, where a previous stage's harmonics and what its
//     decimator let fold back lie: step 1 would mirror them just above half
//     the rate, as tones a little off the harmonics, which the curve would
//     then mix down into the audible band. A first-order shelf in the same
//     filter lifts the top a little, undoing in advance the droop of step 2
//     (to within 0.007 dB up to 15 kHz at 44.1 kHz and above);
//  1. 2x oversampling: a polyphase IIR half-band interpolator
//     (HalfBandDesign.h) gives two samples at twice the rate;
//  2. the curve of the channel's CTableShaper with first-order
//     antiderivative anti-aliasing: each output is the curve's mean over the
//     span from the previous input to this one, (F(x1) - F(x0)) / (x1 - x0)
//     with F the curve's antiderivative; on one segment of the curve (and
//     for spans too short to divide by) the line's value at the span's
//     middle, which is that mean exactly. In the curve's linear parts this
//     averages two neighbouring samples, the droop step 0 makes up for;
//  3. 2x decimation by a half-band like step 1.
// The filters run in parallel form (toParallelForm): y = g x + the sum of
// each section's part from the past, with g the sum of the direct part and
// every section's b0. That sum is formed before x arrives, so each filter
// is one multiply-add on the way from one stage to the next, and steps 0
// and 1 together are one too, straight from the stage's input to the
// curve's. The harmonics the curve makes above half the oversampled rate
// are damped by step 2, those between the host's and the oversampled half
// rate by the decimator's stopband; what still folds back lies mostly
// above 20 kHz, where the next stage's step 0 takes it out.
//
// The filters are causal IIR filters: the stage adds a few samples of
// group delay and no block delay. Both channels' two oversampled samples
// are kept side by side in one vector of four, so each step is one vector
// operation for the whole stereo stage. processChannel runs the same
// vector code and keeps only its channel's results, so both forms agree bit
// for bit. A sample that is not finite passes through as not finite and the
// channel's filters start again from silence, rather than keep it forever.
// Nothing allocates.
#pragma once

#include "amp/LowpassDesign.h"
#include "amp/TableShaper.h"
#include "spectral/VectorPair.h"

#include <cmath>
#include <cstdint>

class CAntiAliasedStage
{
public:
    // Coefficients of each half-band: at 48 kHz, 6 give 96 dB of stopband
    // from 28 kHz on with the passband to 20 kHz (HalfBandDesign.h).
    static constexpr int32_t kCoefficients = 6;
    static constexpr int32_t kSections = kCoefficients / 2; // per branch
    static constexpr int32_t kLowpassOrder = 5;
    // The lowpass and the shelf in parallel form: two pole pairs and two
    // real poles, two sections to a vector of both channels.
    static constexpr int32_t kLowpassSections = 4;
    static constexpr int32_t kLowpassQuads = kLowpassSections / 2;

    // The stage shapes with the two channels' shapers, which must outlive
    // it and have tables of one size; their curves may change (selectCurve)
    // between samples. Ready for 48 kHz.
    CAntiAliasedStage(CTableShaper& left, CTableShaper& right);

    // The filters for a host rate: the half-bands' passband to 20 kHz, or to
    // 2 kHz below half the rate where that is lower, and the lowpass. Clears
    // the filters.
    void prepare(double sampleRate);
    // Back to silence in every filter of both channels.
    void reset();

    // The stage for both channels' samples. Fused: with fused multiply-adds
    // (for callers built with FMA).
    template <bool Fused>
    DoublePair processBoth(DoublePair v);
    // processBoth on each of `frames` frames in turn, in place.
    template <bool Fused>
    void processRun(DoublePair* v, int32_t frames);
    // The stage for one channel's sample; the other channel is untouched.
    // Built with FMA where the processor has it, as the stereo chain is.
    double processChannel(int channel, double v);
    // The stage for channel 0's sample in a frame of that channel alone
    // (a mono bus): channel 0's lanes compute what processChannel(0, v)
    // does, with no state copied. Nothing listens to channel 1 then: its
    // filters are left at silence, whichever of the forms below ran.
    double processAlone(double v);
    // processAlone on each of `frames` samples in turn, in place.
    template <bool Fused>
    void processRunAlone(double* v, int32_t frames);
    // processRunAlone of two stages at once, `first` on a and `second` on
    // b, frames each: the second stage's channel 0 takes the vector lanes
    // of channel 1, so the two cost about what one does. Each computes bit
    // for bit what its own processRunAlone would. For a mono chain, where
    // the next stage's run can go beside this stage's next run. Both
    // stages must be prepared alike with shapers of one table size
    // (canPair).
    template <bool Fused>
    static void processRunPair(CAntiAliasedStage& first, double* a, CAntiAliasedStage& second, double* b,
                               int32_t frames);
    static bool canPair(const CAntiAliasedStage& first, const CAntiAliasedStage& second);

    const double* coefficients() const { return m_coefficients; }

private:
    // The lowpass quads hold two sections of both channels: [section 2q
    // left, right, section 2q + 1 left, right]. The other quads hold channel
    // 0's even and odd oversampled sample (one half-band branch each), then
    // channel 1's.
    struct SState
    {
        DoubleQuad lowpass1[kLowpassQuads]; // transposed direct form
        DoubleQuad lowpass2[kLowpassQuads];
        DoubleQuad up[kSections]; // each parallel term's last output
        DoubleQuad down[kSections];
        // The last quads of step 2, of which the odd samples (lanes 1 and
        // 3) count: each channel's last input to the curve, F there and its
        // segment.
        DoubleQuad lastInput;
        DoubleQuad lastIntegral;
        DoubleQuad lastSegment;
    };
    // One half-band's two allpass branches, both channels, in parallel
    // form: each term's residue and negated pole (y = r x - a y1), and the
    // gain g of the input in the output, the direct part plus the residues.
    struct SBranches
    {
        DoubleQuad gain;
        DoubleQuad residue[kSections];
        DoubleQuad negatedPole[kSections];
    };

    // The stage on state s, both channels; lanes 0 and 1 shape with
    // `left`, lanes 2 and 3 with `right` (of one table size).
    template <bool Fused>
    DoublePair process(DoublePair v, SState& s, const CTableShaper& left, const CTableShaper& right) const;
    template <bool Fused>
    ZELVAR_PAIR_INLINE DoublePair process(DoublePair v, SState& s) const
    {
        return process<Fused>(v, s, *m_shapers[0], *m_shapers[1]);
    }
    // Channel 0's lanes of `from` into channel c's lanes of `to`.
    static void moveLanes(const SState& from, SState& to, int c);
    static void moveLanesBack(const SState& from, int c, SState& to);
    // Channel c's lanes of s back to silence, the curve's last input 0.
    static void clearLanes(SState& s, int c, const CTableShaper& shaper);
    // The branches' output y for input x, the terms' parts from the past
    // being `past` (-a y1 each); the terms move on.
    template <bool Fused>
    static void allpassBranches(const SBranches& b, const DoubleQuad& x, const DoubleQuad* past, DoubleQuad* terms,
                                DoubleQuad& y);
    // The terms' parts from the past into `past`, and their sum.
    static void pastOfBranches(const SBranches& b, const DoubleQuad* terms, DoubleQuad* past, DoubleQuad& sum);
    // Of `computed`, channel c's lanes into the stage's state.
    void keepChannel(const SState& computed, int c);
    void clearChannel(int channel);
    // process() for one channel on a copy of the state, of which the
    // channel's lanes are kept; fused: built with FMA.
    template <bool Fused>
    double processOne(int channel, DoublePair v);
    double processOneFused(int channel, DoublePair v);
    double processAloneFused(double v);

    static constexpr long long kMagnitudeBits = 0x7fffffffffffffffLL; // all but the sign

    CTableShaper* m_shapers[2];
    double m_coefficients[kCoefficients];
    SBranches m_up;
    SBranches m_down; // with the decimator's factor 1/2 in it
    // The lowpass's sections by quads as the state's, a1 and a2 negated,
    // and its gain g.
    DoubleQuad m_lowpassB0[kLowpassQuads], m_lowpassB1[kLowpassQuads];
    DoubleQuad m_lowpassNegatedA1[kLowpassQuads], m_lowpassNegatedA2[kLowpassQuads];
    DoublePair m_lowpassGain = {1.0, 1.0};
    // Steps 0 and 1 from the stage's input, for the lanes of a quad: the
    // gains to the curve's input and to its fractional entry index.
    DoubleQuad m_inputGain = {1.0, 1.0, 1.0, 1.0};
    DoubleQuad m_indexGain = {1.0, 1.0, 1.0, 1.0};
    SState m_state;
};

ZELVAR_PAIR_INLINE void CAntiAliasedStage::pastOfBranches(const SBranches& b, const DoubleQuad* terms,
                                                          DoubleQuad* past, DoubleQuad& sum)
{
    static_assert(kSections == 3, "the sum below adds three terms");
    for (int32_t k = 0; k < kSections; ++k)
        past[k] = b.negatedPole[k] * terms[k];
    sum = past[0] + (past[1] + past[2]);
}

template <bool Fused>
ZELVAR_PAIR_INLINE void CAntiAliasedStage::allpassBranches(const SBranches& b, const DoubleQuad& x,
                                                           const DoubleQuad* past, DoubleQuad* terms, DoubleQuad& y)
{
    const DoubleQuad pastSum = past[0] + (past[1] + past[2]);
    for (int32_t k = 0; k < kSections; ++k)
        multiplyAddInto<Fused>(terms[k], b.residue[k], x, past[k]);
    multiplyAddInto<Fused>(y, b.gain, x, pastSum);
}

template <bool Fused>
ZELVAR_PAIR_INLINE DoublePair CAntiAliasedStage::process(DoublePair v, SState& s, const CTableShaper& left,
                                                         const CTableShaper& right) const
{
    const DoubleQuad input = __builtin_shufflevector(v, v, 0, 0, 1, 1);

    // 0. The lowpass with the shelf, its past from its sections' state.
    const DoubleQuad lowpassPast = s.lowpass1[0] + s.lowpass1[1];
    const DoublePair lowpassPastPair = __builtin_shufflevector(lowpassPast, lowpassPast, 0, 1) +
                                       __builtin_shufflevector(lowpassPast, lowpassPast, 2, 3);
    // 1. Both branches of the interpolator, the even and the odd sample.
    DoubleQuad upPast[kSections], upPastSum;
    pastOfBranches(m_up, s.up, upPast, upPastSum);
    // The pasts of steps 0 and 1 carried to the curve's input, ahead of
    // the sample: the curve's input and its entry index are then one
    // multiply-add each away from the stage's input.
    const DoubleQuad lowpassPastQuad = __builtin_shufflevector(lowpassPastPair, lowpassPastPair, 0, 0, 1, 1);
    DoubleQuad inputPast, c, t;
    multiplyAddInto<Fused>(inputPast, m_up.gain, lowpassPastQuad, upPastSum);
    multiplyAddInto<Fused>(c, m_inputGain, input, inputPast);
    const double scale = left.entriesPerUnit();
    const DoubleQuad vs = {scale, scale, scale, scale};
    DoubleQuad indexPast;
    multiplyAddInto<Fused>(indexPast, vs, inputPast, vs);
    multiplyAddInto<Fused>(t, m_indexGain, input, indexPast);

    // The filters' own memories move on, off the way to the output.
    const DoublePair filtered = multiplyAdd<Fused>(m_lowpassGain, v, lowpassPastPair);
    const DoubleQuad sectionInput = __builtin_shufflevector(v, v, 0, 1, 0, 1);
    for (int32_t q = 0; q < kLowpassQuads; ++q)
    {
        DoubleQuad y, feedback;
        multiplyAddInto<Fused>(y, m_lowpassB0[q], sectionInput, s.lowpass1[q]);
        multiplyAddInto<Fused>(feedback, m_lowpassNegatedA1[q], y, s.lowpass2[q]);
        multiplyAddInto<Fused>(s.lowpass1[q], m_lowpassB1[q], sectionInput, feedback);
        s.lowpass2[q] = m_lowpassNegatedA2[q] * y;
    }
    const DoubleQuad filteredQuad = __builtin_shufflevector(filtered, filtered, 0, 0, 1, 1);
    DoubleQuad unused;
    allpassBranches<Fused>(m_up, filteredQuad, upPast, s.up, unused);

    // 2. The curve's mean over each span: lane by lane from the previous
    // input (the last one for the even samples, the even one for the odd).
    const DoubleQuad zero = {0.0, 0.0, 0.0, 0.0};
    const double topIndex = static_cast<double>(left.lastSegment());
    const DoubleQuad top = {topIndex, topIndex, topIndex, topIndex};
    const DoubleQuad low = t > zero ? t : zero;
    const IndexQuad segment = __builtin_convertvector(low < top ? low : top, IndexQuad);
    const DoubleQuad segmentNumber = __builtin_convertvector(segment, DoubleQuad);
    // Each lane's segment record in one load, then transposed.
    DoubleQuad r0, r1, r2, r3;
    __builtin_memcpy(&r0, left.segmentRecord(segment[0]), sizeof r0);
    __builtin_memcpy(&r1, left.segmentRecord(segment[1]), sizeof r1);
    __builtin_memcpy(&r2, right.segmentRecord(segment[2]), sizeof r2);
    __builtin_memcpy(&r3, right.segmentRecord(segment[3]), sizeof r3);
    const DoubleQuad ah01 = __builtin_shufflevector(r0, r1, 0, 4, 2, 6);
    const DoubleQuad ah23 = __builtin_shufflevector(r2, r3, 0, 4, 2, 6);
    const DoubleQuad k01 = __builtin_shufflevector(r0, r1, 1, 5, 3, 7);
    const DoubleQuad k23 = __builtin_shufflevector(r2, r3, 1, 5, 3, 7);
    DoubleQuad a = __builtin_shufflevector(ah01, ah23, 0, 1, 4, 5);
    DoubleQuad h = __builtin_shufflevector(ah01, ah23, 2, 3, 6, 7);
    DoubleQuad k = __builtin_shufflevector(k01, k23, 0, 1, 4, 5);
#if defined(__x86_64__) || defined(__i386__)
    // Left to itself the compiler takes the records apart and goes on lane
    // by lane; the vectors are kept whole.
    if constexpr (Fused)
        __asm__("" : "+v"(a), "+v"(h), "+v"(k));
#endif

    DoubleQuad slope, integral;
    multiplyAddInto<Fused>(slope, h, c, k);
    multiplyAddInto<Fused>(integral, c, slope, a);

    const DoubleQuad before = __builtin_shufflevector(s.lastInput, c, 1, 4, 3, 6);
    const DoubleQuad integralBefore = __builtin_shufflevector(s.lastIntegral, integral, 1, 4, 3, 6);
    const DoubleQuad segmentBefore = __builtin_shufflevector(s.lastSegment, segmentNumber, 1, 4, 3, 6);
    const DoubleQuad span = c - before;
    const DoubleQuad one = {1.0, 1.0, 1.0, 1.0};
    const DoubleQuad reciprocal = one / span;
    DoubleQuad middle;
    multiplyAddInto<Fused>(middle, h, c + before, k);
    const DoubleQuad mean = (integral - integralBefore) * reciprocal;
    const MaskQuad signless = {kMagnitudeBits, kMagnitudeBits, kMagnitudeBits, kMagnitudeBits};
    const DoubleQuad magnitude = (DoubleQuad)((MaskQuad)span & signless);
    const DoubleQuad tiny = {1e-9, 1e-9, 1e-9, 1e-9};
    // Across segments the antiderivative's difference; it loses its digits
    // to cancellation only for spans far below any audible change. On one
    // segment the mean is the line at the middle.
    const DoubleQuad y = ((segmentNumber != segmentBefore) & (magnitude > tiny)) ? mean : middle;
    s.lastInput = c;
    s.lastIntegral = integral;
    s.lastSegment = segmentNumber;

    // 3. Back to the host's rate, keeping the odd output: the even branch
    // takes the odd sample and the odd branch the even one.
    DoubleQuad downPast[kSections], downPastSum, down;
    pastOfBranches(m_down, s.down, downPast, downPastSum);
    const DoubleQuad swapped = __builtin_shufflevector(y, y, 1, 0, 3, 2);
    allpassBranches<Fused>(m_down, swapped, downPast, s.down, down);
    return __builtin_shufflevector(down, down, 0, 2) + __builtin_shufflevector(down, down, 1, 3);
}

template <bool Fused>
ZELVAR_PAIR_INLINE DoublePair CAntiAliasedStage::processBoth(DoublePair v)
{
    const DoublePair w = process<Fused>(v, m_state);
    // A NaN or an infinity would stay in the filters' memory for good.
    const DoublePair check = w - w;
    if (__builtin_expect(check[0] != 0.0 || check[1] != 0.0, 0))
    {
        if (check[0] != 0.0)
            clearChannel(0);
        if (check[1] != 0.0)
            clearChannel(1);
    }
    return w;
}

template <bool Fused>
ZELVAR_PAIR_INLINE void CAntiAliasedStage::processRun(DoublePair* v, int32_t frames)
{
    // The state in a local the compiler can keep in registers.
    SState s = m_state;
    for (int32_t i = 0; i < frames; ++i)
    {
        const DoublePair w = process<Fused>(v[i], s);
        v[i] = w;
        const DoublePair check = w - w;
        if (__builtin_expect(check[0] != 0.0 || check[1] != 0.0, 0))
        {
            m_state = s;
            if (check[0] != 0.0)
                clearChannel(0);
            if (check[1] != 0.0)
                clearChannel(1);
            s = m_state;
        }
    }
    m_state = s;
}

template <bool Fused>
ZELVAR_PAIR_INLINE void CAntiAliasedStage::processRunAlone(double* v, int32_t frames)
{
    SState s = m_state;
    for (int32_t i = 0; i < frames; ++i)
    {
        const double w = process<Fused>(DoublePair{v[i], 0.0}, s)[0];
        v[i] = w;
        if (__builtin_expect(w - w != 0.0, 0))
        {
            m_state = s;
            clearChannel(0);
            s = m_state;
        }
    }
    m_state = s;
    clearChannel(1);
}

template <bool Fused>
ZELVAR_PAIR_INLINE void CAntiAliasedStage::processRunPair(CAntiAliasedStage& first, double* a,
                                                          CAntiAliasedStage& second, double* b, int32_t frames)
{
    const CTableShaper& left = *first.m_shapers[0];
    const CTableShaper& right = *second.m_shapers[0];
    SState s = first.m_state;
    moveLanes(second.m_state, s, 1);
    for (int32_t i = 0; i < frames; ++i)
    {
        const DoublePair w = first.process<Fused>(DoublePair{a[i], b[i]}, s, left, right);
        a[i] = w[0];
        b[i] = w[1];
        const DoublePair check = w - w;
        if (__builtin_expect(check[0] != 0.0 || check[1] != 0.0, 0))
        {
            if (check[0] != 0.0)
                clearLanes(s, 0, left);
            if (check[1] != 0.0)
                clearLanes(s, 1, right);
        }
    }
    moveLanesBack(s, 0, first.m_state);
    moveLanesBack(s, 1, second.m_state);
    first.clearChannel(1);
    second.clearChannel(1);
}
