/*
 * Builds and runs a two-channel anti-aliased shaping stage. prepare turns a host rate into
 * half-band and lowpass coefficients laid out by vector lanes, and the constructor prepares for 48
 * kHz. reset, clearLanes and keepChannel clear or copy one channel's lanes of the state.
 * processChannel and processAlone run the shared vector code of process, then keep or clear lanes,
 * so that a single channel computes what the stereo form would, and a non-finite output restarts
 * that channel from silence. moveLanes and moveLanesBack carry channel 0 of two stages into one
 * state for processRunPair and back.
 */
#include "amp/AntiAliasedStage.h"

#include "amp/HalfBandDesign.h"
#include "spectral/WideVectors.h"

#include <algorithm>
#include <utility>

CAntiAliasedStage::CAntiAliasedStage(CTableShaper& left, CTableShaper& right) : m_shapers{&left, &right}
{
    prepare(48000.0);
}

void CAntiAliasedStage::prepare(double sampleRate)
{
    // Zero, negative, NaN (which fails the comparison) and infinite rates all fall back to 48 kHz.
    if (!(sampleRate > 0.0) || !std::isfinite(sampleRate))
        sampleRate = 48000.0;
    // The transition as a fraction of the oversampled rate, around its
    // quarter (the host's half rate).
    const double passband = std::min(20000.0, 0.5 * sampleRate - 2000.0);
    // At 48 kHz the passband is min(20000, 22000) = 20000 and the transition is (24000 - 20000) /
    // 96000 ≈ 0.0417. At 44.1 kHz it is (22050 - 20000) / 88200 ≈ 0.0232. The clamp bounds very
    // low or very high rates.
    const double transition = std::clamp((0.5 * sampleRate - passband) / (2.0 * sampleRate), 0.005, 0.2);
    designHalfBand(kCoefficients, transition, m_coefficients);
    // Each branch, a cascade of (a + w) / (1 + a w), in parallel form.
    double direct[2], residue[2][kSections], pole[2][kSections];
    for (int branch = 0; branch < 2; ++branch)
    {
        SBiquad cascade[kSections], parallel[2 * kSections];
        for (int32_t k = 0; k < kSections; ++k)
        {
            // The coefficients alternate between branches: even indices form branch 0's cascade
            // and odd ones form branch 1's.
            const double a = m_coefficients[2 * k + branch];
            cascade[k] = SBiquad{a, 1.0, 0.0, a, 0.0};
        }
        const int32_t terms = toParallelForm(cascade, kSections, direct[branch], parallel);
        for (int32_t k = 0; k < kSections; ++k)
        {
            // Terms that toParallelForm did not produce get a zero residue and pole, so they add
            // nothing.
            residue[branch][k] = k < terms ? parallel[k].b0 : 0.0;
            pole[branch][k] = k < terms ? parallel[k].a1 : 0.0;
        }
    }
    // The decimator halves the sum of its branches: the factor goes into
    // its direct parts and residues.
    for (const auto& [branches, factor] : {std::pair{&m_up, 1.0}, std::pair{&m_down, 0.5}})
    {
        // g is the direct part plus each residue, per branch. The lanes repeat [branch 0, branch
        // 1] for each channel, matching the layout of the state's up and down quads.
        double gain[2] = {direct[0], direct[1]};
        for (int32_t k = 0; k < kSections; ++k)
        {
            branches->residue[k] = DoubleQuad{residue[0][k], residue[1][k], residue[0][k], residue[1][k]} * factor;
            branches->negatedPole[k] = -DoubleQuad{pole[0][k], pole[1][k], pole[0][k], pole[1][k]};
            gain[0] += residue[0][k];
            gain[1] += residue[1][k];
        }
        branches->gain = DoubleQuad{gain[0], gain[1], gain[0], gain[1]} * factor;
    }

    // The lowpass and, after it, the shelf that makes up in advance for the
    // curve's averaging of neighbouring oversampled samples, cos(pi f / 2 fs):
    // (b0 + b1 w) / (1 + a1 w), fitted to within 0.007 dB up to 15 kHz at
    // 44.1 kHz (and closer at higher rates), unity at DC.
    SBiquad cascade[(kLowpassOrder + 1) / 2 + 1];
    designChebyshev2Lowpass(kLowpassOrder, 0.4625, 60.0, cascade);
    constexpr double kShelfB0 = 1.1046836593, kShelfA1 = 0.2369363122;
    // b1 = 1 + a1 - b0 ≈ 0.1323 makes (b0 + b1) / (1 + a1) = 1, which is unity at DC. The shelf
    // takes the cascade's last slot, index (5 + 1) / 2 = 3.
    cascade[(kLowpassOrder + 1) / 2] = SBiquad{kShelfB0, 1.0 + kShelfA1 - kShelfB0, 0.0, kShelfA1, 0.0};
    SBiquad parallel[2 * ((kLowpassOrder + 1) / 2 + 1)];
    double lowpassGain = 1.0;
    const int32_t sections = toParallelForm(cascade, (kLowpassOrder + 1) / 2 + 1, lowpassGain, parallel);
    for (int32_t q = 0; q < kLowpassQuads; ++q)
    {
        const SBiquad none{0.0, 0.0, 0.0, 0.0, 0.0};
        // Sections beyond the count returned by toParallelForm are all zero, so a padded half of a
        // quad only ever holds zeros.
        const SBiquad& e = 2 * q < sections ? parallel[2 * q] : none;
        const SBiquad& o = 2 * q + 1 < sections ? parallel[2 * q + 1] : none;
        m_lowpassB0[q] = DoubleQuad{e.b0, e.b0, o.b0, o.b0};
        m_lowpassB1[q] = DoubleQuad{e.b1, e.b1, o.b1, o.b1};
        m_lowpassNegatedA1[q] = -DoubleQuad{e.a1, e.a1, o.a1, o.a1};
        m_lowpassNegatedA2[q] = -DoubleQuad{e.a2, e.a2, o.a2, o.a2};
        lowpassGain += e.b0 + o.b0;
    }
    m_lowpassGain = DoublePair{lowpassGain, lowpassGain};
    // Steps 0 and 1 become one gain from the stage's input to the curve's input. The index gain
    // scales that by the left shaper's entries per unit, the same scale process takes from the
    // left shaper.
    m_inputGain = m_up.gain * lowpassGain;
    m_indexGain = m_inputGain * m_shapers[0]->entriesPerUnit();
    reset();
}

void CAntiAliasedStage::reset()
{
    // Zeroing is not silence for the curve: clearLanes then sets each channel's last integral and
    // segment to the shaper's values at input 0.
    m_state = SState{};
    clearChannel(0);
    clearChannel(1);
}

void CAntiAliasedStage::clearChannel(int channel)
{
    clearLanes(m_state, channel, *m_shapers[channel]);
}

void CAntiAliasedStage::clearLanes(SState& s, int channel, const CTableShaper& shaper)
{
    // Channel c's lowpass lanes are c and c + 2, one per section in the quad. Its half-band and
    // curve lanes are 2c and 2c + 1.
    for (int32_t q = 0; q < kLowpassQuads; ++q)
        for (int lane = channel; lane < 4; lane += 2)
            s.lowpass1[q][lane] = s.lowpass2[q][lane] = 0.0;
    // The curve's last input is 0: F and the segment there.
    const int32_t segment = shaper.segmentOf(0.0);
    const double integral = shaper.antiderivativeAt(segment, 0.0);
    for (int lane = 2 * channel; lane < 2 * channel + 2; ++lane)
    {
        for (int32_t k = 0; k < kSections; ++k)
            s.up[k][lane] = s.down[k][lane] = 0.0;
        s.lastInput[lane] = 0.0;
        s.lastIntegral[lane] = integral;
        s.lastSegment[lane] = static_cast<double>(segment);
    }
}

// Lanes of channel c: lowpass quads c and c + 2, the other quads 2c and
// 2c + 1.
void CAntiAliasedStage::moveLanes(const SState& from, SState& to, int c)
{
    for (int32_t q = 0; q < kLowpassQuads; ++q)
        for (int k = 0; k < 2; ++k)
        {
            to.lowpass1[q][c + 2 * k] = from.lowpass1[q][2 * k];
            to.lowpass2[q][c + 2 * k] = from.lowpass2[q][2 * k];
        }
    for (int k = 0; k < 2; ++k)
    {
        const int lane = 2 * c + k;
        for (int32_t t = 0; t < kSections; ++t)
        {
            to.up[t][lane] = from.up[t][k];
            to.down[t][lane] = from.down[t][k];
        }
        to.lastInput[lane] = from.lastInput[k];
        to.lastIntegral[lane] = from.lastIntegral[k];
        to.lastSegment[lane] = from.lastSegment[k];
    }
}

// This is the inverse of moveLanes. It copies channel c's lanes of from into channel 0's lanes of
// to, and to's channel 1 lanes are left as they were.
void CAntiAliasedStage::moveLanesBack(const SState& from, int c, SState& to)
{
    for (int32_t q = 0; q < kLowpassQuads; ++q)
        for (int k = 0; k < 2; ++k)
        {
            to.lowpass1[q][2 * k] = from.lowpass1[q][c + 2 * k];
            to.lowpass2[q][2 * k] = from.lowpass2[q][c + 2 * k];
        }
    for (int k = 0; k < 2; ++k)
    {
        const int lane = 2 * c + k;
        for (int32_t t = 0; t < kSections; ++t)
        {
            to.up[t][k] = from.up[t][lane];
            to.down[t][k] = from.down[t][lane];
        }
        to.lastInput[k] = from.lastInput[lane];
        to.lastIntegral[k] = from.lastIntegral[lane];
        to.lastSegment[k] = from.lastSegment[lane];
    }
}

bool CAntiAliasedStage::canPair(const CAntiAliasedStage& first, const CAntiAliasedStage& second)
{
    // processRunPair runs both stages with first's half-band gains, first's index scale and the
    // left shaper's last segment. Pairing therefore needs equal table sizes, equal entries per
    // unit and exactly equal half-band coefficients, while the lowpass design in prepare takes no
    // per-stage input.
    const CTableShaper& a = *first.m_shapers[0];
    const CTableShaper& b = *second.m_shapers[0];
    if (a.tableSize() != b.tableSize() || a.entriesPerUnit() != b.entriesPerUnit())
        return false;
    for (int32_t i = 0; i < kCoefficients; ++i)
        if (first.m_coefficients[i] != second.m_coefficients[i])
            return false;
    return true;
}

void CAntiAliasedStage::keepChannel(const SState& computed, int c)
{
    // Only channel c's lanes are copied, so the other channel's lanes keep what they held before
    // the call.
    SState& m = m_state;
    for (int32_t q = 0; q < kLowpassQuads; ++q)
        for (int lane = c; lane < 4; lane += 2)
        {
            m.lowpass1[q][lane] = computed.lowpass1[q][lane];
            m.lowpass2[q][lane] = computed.lowpass2[q][lane];
        }
    for (int lane = 2 * c; lane < 2 * c + 2; ++lane)
    {
        for (int32_t k = 0; k < kSections; ++k)
        {
            m.up[k][lane] = computed.up[k][lane];
            m.down[k][lane] = computed.down[k][lane];
        }
        m.lastInput[lane] = computed.lastInput[lane];
        m.lastIntegral[lane] = computed.lastIntegral[lane];
        m.lastSegment[lane] = computed.lastSegment[lane];
    }
}

template <bool Fused>
ZELVAR_PAIR_INLINE double CAntiAliasedStage::processOne(int channel, DoublePair v)
{
    // This works on a copy because the other channel, fed 0 here, must not advance.
    SState s = m_state;
    const double w = process<Fused>(v, s)[channel];
    keepChannel(s, channel);
    return w;
}

#if ZELVAR_WIDE_VECTORS
ZELVAR_WIDE_TARGET double CAntiAliasedStage::processOneFused(int channel, DoublePair v)
{
    return processOne<true>(channel, v);
}

ZELVAR_WIDE_TARGET double CAntiAliasedStage::processAloneFused(double v)
{
    // This runs straight on m_state, with no copy; processAlone clears channel 1's lanes
    // afterwards.
    return process<true>(DoublePair{v, 0.0}, m_state)[0];
}
#endif

double CAntiAliasedStage::processAlone(double v)
{
#if ZELVAR_WIDE_VECTORS
    const double w = useWideVectors() ? processAloneFused(v) : process<false>(DoublePair{v, 0.0}, m_state)[0];
#else
    const double w = process<false>(DoublePair{v, 0.0}, m_state)[0];
#endif
    // w - w is 0 for any finite w and NaN for infinities and NaNs, so only a non-finite output
    // restarts channel 0. Channel 1 is cleared after every sample because it was fed 0 and nothing
    // reads it.
    if (w - w != 0.0)
        clearChannel(0);
    clearChannel(1);
    return w;
}

// Both channels' vector code on a copy of the state, of which this channel's
// lanes are kept: the very operations the stereo chain does.
double CAntiAliasedStage::processChannel(int channel, double v)
{
    // Any channel number other than 0 counts as channel 1.
    const int c = channel == 0 ? 0 : 1;
    const DoublePair in = c == 0 ? DoublePair{v, 0.0} : DoublePair{0.0, v};
    // Fused where the stereo chain fuses (WideVectors.h), so that the two
    // agree bit for bit.
#if ZELVAR_WIDE_VECTORS
    const double w = useWideVectors() ? processOneFused(c, in) : processOne<false>(c, in);
#else
    const double w = processOne<false>(c, in);
#endif
    // keepChannel has already stored this channel's non-finite lanes, and clearChannel overwrites
    // only them.
    if (w - w != 0.0)
        clearChannel(c);
    return w;
}
