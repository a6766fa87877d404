// The amplifier's per-frame chain: the input steps up to the first filter,
// each channel through the whole chain on its own (the reference form), and
// in the product both channels of a stereo frame stage by stage.
//
// Built without contracting multiplications and additions into fused ones
// (CMakeLists.txt), so that the stereo chain, built for several instruction
// sets, computes every sample with the very operations of the reference
// form and agrees with it bit for bit.
#include "amp/Dravik.h"

#include "amp/DCBlocker.h"
#include "amp/NoiseGate.h"
#include "amp/TableShaper.h"
#include "spectral/CabConvolver.h"
#include "spectral/FFTFilter.h"
#include "spectral/VectorPair.h"
#include "spectral/WideVectors.h"

#include <cmath>

namespace {

constexpr double kInputFloor = 1e-12;
constexpr float kGateBypassDb = -65.0f;

} // namespace

// The chain up to the first filter's input.
double CDravik::chainInput(int c, double x)
{
    // Below the floor is silence; a non-finite sample is treated the same,
    // or it would sit in the DC blocker's history and mute the channel for good.
    double v = 0.0;
    if (std::isfinite(x) && std::fabs(x) >= kInputFloor)
        v = x * static_cast<double>(m_fTrim);
    v = static_cast<double>(m_fPush1 * m_fOverdrive) * v;
    if (m_fNG2Threshold > kGateBypassDb)
        v = m_pNoiseGate[c]->process(v);
    return v;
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
    v = m_pTubeStage[0][c]->shape(v);
    v = filter(m_pGainNetwork[c], v);

    if (m_uVintMod == 0)
    {
        v = filter(m_pToneStack[c], v);
        v = filter(m_pStageFilterB[c], v) * static_cast<double>(m_fPush2);
        v = m_pTubeStage[1][c]->shape(v);
        v = filter(m_pCoupling1[c], v) * static_cast<double>(m_fPush3);
        v = m_pTubeStage[2][c]->shape(v);
        v = filter(m_pCoupling2[c], v) * static_cast<double>(m_fPush4);
        v = m_pTubeStage[3][c]->shape(v);
    }
    else
    {
        v = filter(m_pStageFilterB[c], v) * static_cast<double>(m_fPush2 * 0.5f);
        v = m_pTubeStage[1][c]->shape(v);
        v = filter(m_pCoupling1[c], v) * static_cast<double>(m_fPush3);
        v = m_pTubeStage[2][c]->shape(v);
        v = filter(m_pCoupling2[c], v) * static_cast<double>(m_fPush4);
        v = m_pTubeStage[3][c]->shape(v);
        v = filter(m_pToneStack[c], v) * 2.0;
    }

    v = m_pDCBlocker[c]->process(v);
    double w = m_pPowerAmp[c]->shape(v * static_cast<double>(m_fPAPush));
    w = w / static_cast<double>(m_fPAPushRoot);

    double y = w;
    if (m_eCabSw == 0)
        y = filter(m_pCabinet[c], w);
    const float channelVolume = c == 0 ? m_fCabVolL : m_fCabVolR;
    return static_cast<double>(static_cast<float>(y) * m_fVolume * channelVolume);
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

ZELVAR_ENGINE_INLINE DoublePair shapeBoth(CTableShaper* const (&stage)[2], DoublePair v)
{
    return CTableShaper::shapeBoth(*stage[0], *stage[1], v);
}

ZELVAR_ENGINE_INLINE DoublePair splat(double value)
{
    return DoublePair{value, value};
}

} // namespace

// runChain for both channels at once, stage by stage, the two channels side
// by side in one vector: lane by lane the same operations on the same
// objects in the same order.
template <int W, bool Fused>
ZELVAR_ENGINE_INLINE void CDravik::stereoChain(const double* x, double* y)
{
    CTableShaper* const tube1[2] = {m_pTubeStage[0][0], m_pTubeStage[0][1]};
    CTableShaper* const tube2[2] = {m_pTubeStage[1][0], m_pTubeStage[1][1]};
    CTableShaper* const tube3[2] = {m_pTubeStage[2][0], m_pTubeStage[2][1]};
    CTableShaper* const tube4[2] = {m_pTubeStage[3][0], m_pTubeStage[3][1]};

    DoublePair v = {chainInput(0, x[0]), chainInput(1, x[1])};
    v = filterBoth<W, Fused>(m_pStageFilterA, v);
    v = shapeBoth(tube1, v);
    v = filterBoth<W, Fused>(m_pGainNetwork, v);
    if (m_uVintMod == 0)
    {
        v = filterBoth<W, Fused>(m_pToneStack, v);
        v = filterBoth<W, Fused>(m_pStageFilterB, v) * splat(static_cast<double>(m_fPush2));
        v = shapeBoth(tube2, v);
        v = filterBoth<W, Fused>(m_pCoupling1, v) * splat(static_cast<double>(m_fPush3));
        v = shapeBoth(tube3, v);
        v = filterBoth<W, Fused>(m_pCoupling2, v) * splat(static_cast<double>(m_fPush4));
        v = shapeBoth(tube4, v);
    }
    else
    {
        v = filterBoth<W, Fused>(m_pStageFilterB, v) * splat(static_cast<double>(m_fPush2 * 0.5f));
        v = shapeBoth(tube2, v);
        v = filterBoth<W, Fused>(m_pCoupling1, v) * splat(static_cast<double>(m_fPush3));
        v = shapeBoth(tube3, v);
        v = filterBoth<W, Fused>(m_pCoupling2, v) * splat(static_cast<double>(m_fPush4));
        v = shapeBoth(tube4, v);
        v = filterBoth<W, Fused>(m_pToneStack, v) * splat(2.0);
    }

    v = DoublePair{m_pDCBlocker[0]->process(v[0]), m_pDCBlocker[1]->process(v[1])};
    v = shapeBoth(m_pPowerAmp, v * splat(static_cast<double>(m_fPAPush)));
    v = v / splat(static_cast<double>(m_fPAPushRoot));
    if (m_eCabSw == 0)
        v = filterBoth<W, Fused>(m_pCabinet, v);
    y[0] = static_cast<double>(static_cast<float>(v[0]) * m_fVolume * m_fCabVolL);
    y[1] = static_cast<double>(static_cast<float>(v[1]) * m_fVolume * m_fCabVolR);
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

#endif
