// The chain on block-delayed engines (the measuring builds: ZelvarLiteral
// and ZelvarBlockDelayed), deferred a run of frames at a time. The product's
// engines add no delay, so there every frame needs the whole chain at once
// (DravikChain.cpp).
#include "amp/Dravik.h"

#if ZELVAR_ENGINE_DELAYS_BLOCKS

#include "amp/DCBlocker.h"
#include "amp/TableShaper.h"
#include "spectral/CabConvolver.h"
#include "spectral/FFTFilter.h"

#include <algorithm>

void CDravik::processStereo(const double* x, double* y)
{
    y[0] = processChannel(0, x[0]);
    y[1] = processChannel(1, x[1]);
}

// A spectral filter's output during a block was computed at the end of the
// previous one: the sample pushed in now only matters when the block ends.
// So the chain behind the first filter need not run frame by frame. Each
// frame runs the chain up to the first filter's input and takes its output
// from the cabinet's already known block; the frames' first-filter inputs
// wait until one of the filters reaches the end of its block, and then go
// through every stage in turn, a run of frames at a time. Each object sees
// the same samples in the same order and every sample takes the same
// arithmetic, so the output is bit for bit that of frame-by-frame
// processing, at a fraction of the per-frame overhead. Settings the
// deferred stages read are kept with the pending frames; a change to them,
// any control change (designs rewrite the impulses) and a prepare push the
// pending frames through first. Without the cabinet the output needs the
// whole chain at once, so that path runs frame by frame; so does "High".
double CDravik::processChannel(int c, double x)
{
    if (m_referenceChain || m_eCabSw != 0 || highRunning())
    {
        flushChannel(c);
        return runChain(c, x);
    }

    const SChainSettings settings = currentChainSettings();
    if (m_pendingCount[c] > 0 && !settings.sameAs(m_pendingSettings[c]))
        flushChannel(c);
    if (m_pendingCount[c] == 0)
    {
        m_pendingSettings[c] = settings;
        m_runLimit[c] = framesToNextBlockEnd(c);
    }
    const int32_t count = ++m_pendingCount[c];
    m_pending[c][count - 1] = chainInput(c, x);

    double y;
    if (count == m_runLimit[c])
    {
        flushChannel(c);
        y = m_pCabinet[c]->getOutput();
    }
    else
    {
        y = m_pCabinet[c]->stream().outputAhead(count);
    }
    const float channelVolume = c == 0 ? m_fCabVolL : m_fCabVolR;
    return static_cast<double>(static_cast<float>(boundedOutput(y)) * m_fVolume * channelVolume);
}

CDravik::SChainSettings CDravik::currentChainSettings() const
{
    SChainSettings settings;
    settings.push2 = m_fPush2;
    settings.push3 = m_fPush3;
    settings.push4 = m_fPush4;
    settings.paPush = m_fPAPush;
    settings.paPushRoot = m_fPAPushRoot;
    settings.vintMod = m_uVintMod;
    return settings;
}

int32_t CDravik::framesToNextBlockEnd(int c) const
{
    int32_t frames = kMaxRun;
    for (const CFFTFilter* filter : {m_pStageFilterA[c], m_pGainNetwork[c], m_pToneStack[c], m_pStageFilterB[c],
                                     m_pCoupling1[c], m_pCoupling2[c]})
        frames = std::min(frames, filter->stream().framesToBlockEnd());
    return std::min(frames, m_pCabinet[c]->stream().framesToBlockEnd());
}

// The pending frames of one channel through every stage behind the first
// filter's input, stage by stage, with the settings they were made with.
void CDravik::flushChannel(int c)
{
    const int32_t n = m_pendingCount[c];
    if (n == 0)
        return;
    m_pendingCount[c] = 0;
    const SChainSettings& s = m_pendingSettings[c];
    double* a = m_runA;
    double* b = m_runB;
    auto shape = [n](CTableShaper* stage, double* v, double gain) { stage->shapeRun(v, n, gain); };

    m_pStageFilterA[c]->stream().processRun(m_pending[c], a, n);
    shape(m_pTubeStage[0][c], a, 1.0);
    m_pGainNetwork[c]->stream().processRun(a, b, n);
    if (s.vintMod == 0)
    {
        m_pToneStack[c]->stream().processRun(b, a, n);
        m_pStageFilterB[c]->stream().processRun(a, b, n);
        shape(m_pTubeStage[1][c], b, static_cast<double>(s.push2));
        m_pCoupling1[c]->stream().processRun(b, a, n);
        shape(m_pTubeStage[2][c], a, static_cast<double>(s.push3));
        m_pCoupling2[c]->stream().processRun(a, b, n);
        shape(m_pTubeStage[3][c], b, static_cast<double>(s.push4));
    }
    else
    {
        m_pStageFilterB[c]->stream().processRun(b, a, n);
        shape(m_pTubeStage[1][c], a, static_cast<double>(s.push2 * 0.5f));
        m_pCoupling1[c]->stream().processRun(a, b, n);
        shape(m_pTubeStage[2][c], b, static_cast<double>(s.push3));
        m_pCoupling2[c]->stream().processRun(b, a, n);
        shape(m_pTubeStage[3][c], a, static_cast<double>(s.push4));
        m_pToneStack[c]->stream().processRun(a, b, n);
        for (int32_t i = 0; i < n; ++i)
            b[i] = b[i] * 2.0;
    }
    m_pDCBlocker[c]->processRun(b, n);
    shape(m_pPowerAmp[c], b, static_cast<double>(s.paPush));
    const double root = static_cast<double>(s.paPushRoot);
    for (int32_t i = 0; i < n; ++i)
        b[i] = b[i] / root;
    // The cabinet's outputs for these frames were taken as the frames went.
    m_pCabinet[c]->stream().processRun(b, a, n);
}

void CDravik::flushChain()
{
    for (int c = 0; c < kChannels; ++c)
        flushChannel(c);
}


#endif
