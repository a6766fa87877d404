// The amplifier's per-frame chain: the input steps up to the first filter,
// each channel through the whole chain on its own (the reference form), and
// in the product both channels of a stereo frame stage by stage.
//
// Built without contracting multiplications and additions into fused ones
// (CMakeLists.txt), so that the stereo chain, built for several instruction
// sets, computes every sample with the very operations of the reference
// form and agrees with it bit for bit.
#include "amp/Dravik.h"

#include "amp/AntiAliasedStage.h"
#include "amp/DCBlocker.h"
#include "amp/NoiseGate.h"
#include "amp/TableShaper.h"
#include "framework/SampleGuard.h"
#include "spectral/CabConvolver.h"
#include "spectral/FFTFilter.h"
#include "spectral/VectorPair.h"
#include "spectral/WideVectors.h"

#include <cmath>

namespace {

constexpr double kInputFloor = 1e-12;

} // namespace

// The chain up to the gate.
ZELVAR_PAIR_INLINE double CDravik::chainDrive(double x) const
{
    // Below the floor is silence; so is garbage (SampleGuard.h): a
    // non-finite sample would sit in the DC blocker's history and mute the
    // channel for good, a huge one would be heard in it for seconds.
    double v = 0.0;
    if (isSaneSample(x) && std::fabs(x) >= kInputFloor)
        v = x * static_cast<double>(m_fTrim);
    return static_cast<double>(m_fPush1 * m_fOverdrive) * v;
}

// The chain up to the first filter's input.
double CDravik::chainInput(int c, double x)
{
    double v = chainDrive(x);
    if (m_fNG2Threshold > kGateBypassDb)
        v = m_pNoiseGate[c]->process(v);
    return v;
}

CTableShaper* CDravik::stageShaper(int32_t stage, int c) const
{
    return stage < kTubeStages ? m_pTubeStage[stage][c] : m_pPowerAmp[c];
}

// The curve as specified ("Exact"), the anti-aliased stage ("High"), or,
// during a glide between them, both mixed (while the stage warms up, the
// curve alone is heard).
double CDravik::stageChannel(int32_t stage, int c, double v)
{
    if (!highRunning())
        return stageShaper(stage, c)->shape(v);
    const double high = m_pAntiAliased[stage]->processChannel(c, v);
    if (m_highMix == 1.0)
        return high;
    const double plain = stageShaper(stage, c)->shape(v);
    if (m_highMix == 0.0)
        return plain;
    return plain + m_highMix * (high - plain);
}

template <bool Fused>
ZELVAR_PAIR_INLINE DoublePair CDravik::stageBoth(int32_t stage, DoublePair v)
{
    CTableShaper& left = *stageShaper(stage, 0);
    CTableShaper& right = *stageShaper(stage, 1);
    if (!highRunning())
        return CTableShaper::shapeBoth(left, right, v);
    const DoublePair high = m_pAntiAliased[stage]->processBoth<Fused>(v);
    if (__builtin_expect(m_highMix == 1.0, 1))
        return high;
    return glideBoth(stage, v, high);
}

// The stage over a run of frames, the quality at rest.
template <bool Fused>
ZELVAR_PAIR_INLINE void CDravik::stageRun(int32_t stage, DoublePair* run, int32_t frames)
{
    if (!highRunning())
    {
        CTableShaper& left = *stageShaper(stage, 0);
        CTableShaper& right = *stageShaper(stage, 1);
        for (int32_t i = 0; i < frames; ++i)
            run[i] = CTableShaper::shapeBoth(left, right, run[i]);
    }
    else
    {
        m_pAntiAliased[stage]->processRun<Fused>(run, frames);
    }
}

// Only during the glide between the qualities: kept out of the chain's way.
__attribute__((noinline)) DoublePair CDravik::glideBoth(int32_t stage, DoublePair v, DoublePair high)
{
    const DoublePair plain = CTableShaper::shapeBoth(*stageShaper(stage, 0), *stageShaper(stage, 1), v);
    if (m_highMix == 0.0)
        return plain;
    return plain + DoublePair{m_highMix, m_highMix} * (high - plain);
}

// One frame of one channel through the whole chain, every object through
// its own processSample/getOutput.
double CDravik::runChain(int c, double x)
{
    auto filter = [](auto* stage, double v) {
        stage->processSample(v);
        return stage->getOutput();
    };

    double v = filter(m_pStageFilterA[c], chainInput(c, x));
    v = stageChannel(0, c, v);
    v = filter(m_pGainNetwork[c], v);

    if (m_uVintMod == 0)
    {
        v = filter(m_pToneStack[c], v);
        v = filter(m_pStageFilterB[c], v) * static_cast<double>(m_fPush2);
        v = stageChannel(1, c, v);
        v = filter(m_pCoupling1[c], v) * static_cast<double>(m_fPush3);
        v = stageChannel(2, c, v);
        v = filter(m_pCoupling2[c], v) * static_cast<double>(m_fPush4);
        v = stageChannel(3, c, v);
    }
    else
    {
        v = filter(m_pStageFilterB[c], v) * static_cast<double>(m_fPush2 * 0.5f);
        v = stageChannel(1, c, v);
        v = filter(m_pCoupling1[c], v) * static_cast<double>(m_fPush3);
        v = stageChannel(2, c, v);
        v = filter(m_pCoupling2[c], v) * static_cast<double>(m_fPush4);
        v = stageChannel(3, c, v);
        v = filter(m_pToneStack[c], v) * 2.0;
    }

    v = m_pDCBlocker[c]->process(v);
    double w = stageChannel(kTubeStages, c, v * static_cast<double>(m_fPAPush));
    w = w / static_cast<double>(m_fPAPushRoot);

    double y = w;
    if (m_eCabSw == 0)
        y = filter(m_pCabinet[c], w);
    const float channelVolume = c == 0 ? m_fCabVolL : m_fCabVolR;
    return static_cast<double>(static_cast<float>(boundedOutput(y)) * m_fVolume * channelVolume);
}

#if !ZELVAR_ENGINE_DELAYS_BLOCKS

double CDravik::processChannel(int c, double x)
{
    return runChain(c, x);
}

void CDravik::flushChain()
{
}

void CDravik::processStereo(const double* x, double* y)
{
    if (m_referenceChain)
    {
        y[0] = runChain(0, x[0]);
        y[1] = runChain(1, x[1]);
        return;
    }
#if ZELVAR_WIDE_VECTORS
    if (useWidestVectors())
        return stereoChainWidest(x, y);
    if (useWideVectors())
        return stereoChainWide(x, y);
#endif
    stereoChainPortable(x, y);
}

namespace {

// One filter stage of both channels (ZeroLatencyConvolver.h).
template <int W, bool Fused, typename Stage>
ZELVAR_ENGINE_INLINE DoublePair filterBoth(Stage* const (&stage)[2], DoublePair v)
{
    return processBoth<W, Fused>(stage[0]->stream(), stage[1]->stream(), v);
}

ZELVAR_ENGINE_INLINE DoublePair splat(double value)
{
    return DoublePair{value, value};
}

} // namespace

// runChain for both channels at once, stage by stage, the two channels side
// by side in one vector: lane by lane the same operations on the same
// objects in the same order. Each policy applies a stage to the frame or to
// each frame of a run: each(step) a function of both channels' samples,
// filter(stages, gain) a filter of both channels with its output scaled
// (a gain of 1 leaves it as it is), shape(k) tube stage k (or the power
// amp, 4).
#define ZELVAR_STAGE [&](DoublePair v) __attribute__((always_inline))
template <int W, bool Fused, typename Each, typename Filter, typename Shape>
ZELVAR_ENGINE_INLINE void CDravik::stereoStages(Each&& each, Filter&& filter, Shape&& shape)
{
    filter(m_pStageFilterA, 1.0);
    shape(0);
    filter(m_pGainNetwork, 1.0);
    if (m_uVintMod == 0)
    {
        filter(m_pToneStack, 1.0);
        filter(m_pStageFilterB, static_cast<double>(m_fPush2));
        shape(1);
        filter(m_pCoupling1, static_cast<double>(m_fPush3));
        shape(2);
        filter(m_pCoupling2, static_cast<double>(m_fPush4));
        shape(3);
    }
    else
    {
        filter(m_pStageFilterB, static_cast<double>(m_fPush2 * 0.5f));
        shape(1);
        filter(m_pCoupling1, static_cast<double>(m_fPush3));
        shape(2);
        filter(m_pCoupling2, static_cast<double>(m_fPush4));
        shape(3);
        filter(m_pToneStack, 2.0);
    }

    each(ZELVAR_STAGE {
        v = DoublePair{m_pDCBlocker[0]->process(v[0]), m_pDCBlocker[1]->process(v[1])};
        return v * splat(static_cast<double>(m_fPAPush));
    });
    shape(kTubeStages);
    each(ZELVAR_STAGE { return v / splat(static_cast<double>(m_fPAPushRoot)); });
    if (m_eCabSw == 0)
        filter(m_pCabinet, 1.0);
    each(ZELVAR_STAGE {
        return DoublePair{static_cast<double>(static_cast<float>(boundedOutput(v[0])) * m_fVolume * m_fCabVolL),
                          static_cast<double>(static_cast<float>(boundedOutput(v[1])) * m_fVolume * m_fCabVolR)};
    });
}
#undef ZELVAR_STAGE

template <int W, bool Fused>
ZELVAR_ENGINE_INLINE void CDravik::stereoChain(const double* x, double* y)
{
    DoublePair v = {chainInput(0, x[0]), chainInput(1, x[1])};
    stereoStages<W, Fused>(
        [&](auto step) __attribute__((always_inline)) { v = step(v); },
        [&](auto& stages, double gain) __attribute__((always_inline)) {
            v = filterBoth<W, Fused>(stages, v);
            if (gain != 1.0)
                v = v * splat(gain);
        },
        [&](int32_t k) __attribute__((always_inline)) { v = stageBoth<Fused>(k, v); });
    y[0] = v[0];
    y[1] = v[1];
}

template <int W, bool Fused>
ZELVAR_ENGINE_INLINE void CDravik::stereoRun(int32_t frames)
{
    DoublePair* const run = m_run;
    stereoStages<W, Fused>(
        [&](auto step) __attribute__((always_inline)) {
            for (int32_t i = 0; i < frames; ++i)
                run[i] = step(run[i]);
        },
        [&](auto& stages, double gain) __attribute__((always_inline)) {
            // Each channel's engine over the run on its own: the two share
            // nothing, so each sees its samples in the same order.
            double* samples = reinterpret_cast<double*>(run);
            stages[0]->stream().template processRun<W, Fused>(samples, frames, 2);
            stages[1]->stream().template processRun<W, Fused>(samples + 1, frames, 2);
            if (gain != 1.0)
                for (int32_t i = 0; i < frames; ++i)
                    run[i] = run[i] * splat(gain);
        },
        [&](int32_t k) __attribute__((always_inline)) { stageRun<Fused>(k, run, frames); });
}

#if ZELVAR_WIDE_VECTORS
ZELVAR_WIDEST_TARGET void CDravik::stereoChainWidest(const double* x, double* y)
{
    stereoChain<8, true>(x, y);
}

ZELVAR_WIDE_TARGET void CDravik::stereoChainWide(const double* x, double* y)
{
    stereoChain<4, true>(x, y);
}
#endif

void CDravik::stereoChainPortable(const double* x, double* y)
{
    stereoChain<2, false>(x, y);
}

#if ZELVAR_WIDE_VECTORS
ZELVAR_WIDEST_TARGET void CDravik::stereoRunWidest(int32_t frames)
{
    stereoRun<8, true>(frames);
}

ZELVAR_WIDE_TARGET void CDravik::stereoRunWide(int32_t frames)
{
    stereoRun<4, true>(frames);
}
#endif

void CDravik::stereoRunPortable(int32_t frames)
{
    stereoRun<2, false>(frames);
}

// The frames' chain inputs into m_run, the stages over all of them, and the
// outputs and meters as processFrame leaves them after the last frame.
void CDravik::processStereoRun(const float* const* inputs, float* const* outputs, int32_t offset, int32_t frames)
{
    const bool mono = m_fStereoMono != 0;
    const bool fromRight = m_fLeftRight != 0;
    const float* left = inputs[0] + offset;
    const float* right = inputs[1] + offset;
    for (int32_t i = 0; i < frames; ++i)
    {
        const float leftSource = mono && fromRight ? right[i] : left[i];
        const float rightSource = mono ? (fromRight ? right[i] : left[i]) : right[i];
        m_run[i] = DoublePair{chainDrive(static_cast<double>(leftSource)), chainDrive(static_cast<double>(rightSource))};
    }
    if (m_fNG2Threshold > kGateBypassDb)
        CNoiseGate::processRunPair(*m_pNoiseGate[0], *m_pNoiseGate[1], reinterpret_cast<double*>(m_run), frames);
    const double trim = static_cast<double>(m_fTrim);
    m_fMeterValueINL = static_cast<float>(trim * kMeterScale * static_cast<double>(left[frames - 1]));
    m_fMeterValueINR = static_cast<float>(trim * kMeterScale * static_cast<double>(right[frames - 1]));
#if ZELVAR_WIDE_VECTORS
    if (useWidestVectors())
        stereoRunWidest(frames);
    else if (useWideVectors())
        stereoRunWide(frames);
    else
#endif
        stereoRunPortable(frames);
    float* outLeft = outputs[0] + offset;
    float* outRight = outputs[1] + offset;
    for (int32_t i = 0; i < frames; ++i)
    {
        outLeft[i] = static_cast<float>(m_run[i][0]);
        outRight[i] = static_cast<float>(m_run[i][1]);
    }
    m_fMeterValueOUTL = outLeft[frames - 1];
    m_fMeterValueOUTR = outRight[frames - 1];
}


#endif
