#include "amp/Dravik.h"

#include "amp/DCBlocker.h"
#include "amp/NoiseGate.h"
#include "amp/TableShaper.h"
#include "spectral/CabConvolver.h"
#include "spectral/FFTFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE__) || defined(_M_X64) || defined(__x86_64__)
#include <xmmintrin.h>
#define ZELVAR_HAS_MXCSR 1
#endif

namespace {

// Spectral filter sizes: 2048-point designs streamed in 64-sample blocks;
// the cabinet convolves 1024-sample responses in 32-sample blocks.
constexpr int32_t kFilterSize = 2048;
constexpr int32_t kFilterBlock = 64;
constexpr int32_t kCabinetSize = 1024;
constexpr int32_t kCabinetBlock = 32;

constexpr uint32_t kStageTypeA = 3;
constexpr uint32_t kStageTypeB = 8;
constexpr uint32_t kCouplingType = 1;

constexpr double kMeterScale = 1.4;
constexpr double kInputFloor = 1e-12;
constexpr float kGateBypassDb = -65.0f;
constexpr float kCornerHz = 5.0f;

// Denormal arithmetic is orders of magnitude slower on x86; decaying filter
// tails would otherwise hit it after every note.
void flushDenormalsOnThisThread()
{
#ifdef ZELVAR_HAS_MXCSR
    _mm_setcsr(_mm_getcsr() | 0x8040);
#endif
}

} // namespace

CDravik::CDravik()
{
    const int32_t fs = sampleRate;
    try
    {
        for (int c = 0; c < kChannels; ++c)
            m_pDCBlocker[c] = new CDCBlocker();
        for (int k = 0; k < kTubeStages; ++k)
            for (int c = 0; c < kChannels; ++c)
                m_pTubeStage[k][c] = new CTableShaper(101);
        for (int c = 0; c < kChannels; ++c)
            m_pPowerAmp[c] = new CTableShaper(51);
        for (int c = 0; c < kChannels; ++c)
            m_pCabinet[c] = new CCabConvolver(0, fs, c, kCabinetSize, kCabinetSize, kCabinetBlock, 0);
        for (int c = 0; c < kChannels; ++c)
            m_pToneStack[c] = new CFFTFilter(CFFTFilter::Kind::ToneStack, fs, c, kFilterSize, kFilterSize,
                                             kFilterBlock, 0, 0.5, 0.5, 0.5);
        for (int c = 0; c < kChannels; ++c)
            m_pGainNetwork[c] =
                new CFFTFilter(CFFTFilter::Kind::GainNetwork, fs, c, kFilterSize, kFilterSize, kFilterBlock, 0);
        for (int c = 0; c < kChannels; ++c)
            m_pStageFilterA[c] =
                new CFFTFilter(CFFTFilter::Kind::Stage, fs, c, kFilterSize, kFilterSize, kFilterBlock, 0);
        for (int c = 0; c < kChannels; ++c)
            m_pStageFilterB[c] =
                new CFFTFilter(CFFTFilter::Kind::Stage, fs, c, kFilterSize, kFilterSize, kFilterBlock, 0);
        for (int c = 0; c < kChannels; ++c)
            m_pCoupling1[c] =
                new CFFTFilter(CFFTFilter::Kind::Coupling, fs, c, kFilterSize, kFilterSize, kFilterBlock, 0);
        for (int c = 0; c < kChannels; ++c)
            m_pCoupling2[c] =
                new CFFTFilter(CFFTFilter::Kind::Coupling, fs, c, kFilterSize, kFilterSize, kFilterBlock, 0);
        for (int c = 0; c < kChannels; ++c)
            m_pNoiseGate[c] = new CNoiseGate();
        buildControlTable();
    }
    catch (...)
    {
        deleteObjects();
        throw;
    }
    effectName = "Quorvel";
    outputOnly = false;
    wantsAllMidi = false;
    hasEditor = true;
}

CDravik::~CDravik()
{
    deleteObjects();
}

void CDravik::deleteObjects()
{
    for (int c = 0; c < kChannels; ++c)
    {
        delete m_pDCBlocker[c];
        for (int k = 0; k < kTubeStages; ++k)
        {
            delete m_pTubeStage[k][c];
            m_pTubeStage[k][c] = nullptr;
        }
        delete m_pPowerAmp[c];
        delete m_pCabinet[c];
        delete m_pToneStack[c];
        delete m_pGainNetwork[c];
        delete m_pStageFilterA[c];
        delete m_pStageFilterB[c];
        delete m_pCoupling1[c];
        delete m_pCoupling2[c];
        delete m_pNoiseGate[c];
        m_pDCBlocker[c] = nullptr;
        m_pPowerAmp[c] = nullptr;
        m_pCabinet[c] = nullptr;
        m_pToneStack[c] = m_pGainNetwork[c] = m_pStageFilterA[c] = m_pStageFilterB[c] = nullptr;
        m_pCoupling1[c] = m_pCoupling2[c] = nullptr;
        m_pNoiseGate[c] = nullptr;
    }
    for (auto& block : presetBlocks)
    {
        delete[] block;
        block = nullptr;
    }
}

int32_t CDravik::cabinetIndex() const
{
    if (m_nCab <= 7)
        return static_cast<int32_t>(m_nCab);
    return static_cast<int32_t>(8 + 72 * (m_nCab - 8) + 288 * m_uSession + 24 * m_uMicPosition + 8 * m_uMicDistance +
                                4 * m_uMicEnvironment + m_uMicrophone);
}

void CDravik::configure(bool flatWindows)
{
    flushChain();
    const int32_t fs = sampleRate;
    m_fPAPushRoot = std::sqrt(m_fPAPush);
    for (int c = 0; c < kChannels; ++c)
        m_pDCBlocker[c]->setCorner(kCornerHz, fs);
    for (int k = 0; k < kTubeStages; ++k)
        for (int c = 0; c < kChannels; ++c)
            m_pTubeStage[k][c]->selectCurve(k);

    auto settle = [fs](CFFTFilter* const (&filters)[kChannels]) {
        for (int c = 0; c < kChannels; ++c)
            filters[c]->setDecay(0.0, fs);
        for (int c = 0; c < kChannels; ++c)
            filters[c]->setOutputGain(1.0);
    };
    for (int c = 0; c < kChannels; ++c)
        m_pStageFilterA[c]->designStage(kStageTypeA, m_fGuitarType, fs);
    settle(m_pStageFilterA);
    for (int c = 0; c < kChannels; ++c)
        m_pStageFilterB[c]->designStage(kStageTypeB, m_fGuitarType, fs);
    settle(m_pStageFilterB);
    for (int c = 0; c < kChannels; ++c)
        m_pGainNetwork[c]->designGainNetwork(m_fGSModel, m_fGuitarType, m_fGain, fs);
    settle(m_pGainNetwork);
    for (int c = 0; c < kChannels; ++c)
        m_pToneStack[c]->designToneStack(m_fTSModel, m_fGuitarType, m_fTreble, m_fMids, m_fBass, m_fSlopeShift, fs);
    settle(m_pToneStack);
    // Both coupling networks use type 1.
    for (int c = 0; c < kChannels; ++c)
        m_pCoupling1[c]->designCoupling(kCouplingType, m_fGuitarType, fs);
    settle(m_pCoupling1);
    for (int c = 0; c < kChannels; ++c)
        m_pCoupling2[c]->designCoupling(kCouplingType, m_fGuitarType, fs);
    settle(m_pCoupling2);
    for (int c = 0; c < kChannels; ++c)
        m_pPowerAmp[c]->selectCurve(0);

    const int32_t index = cabinetIndex();
    for (int c = 0; c < kChannels; ++c)
        m_pCabinet[c]->selectImpulse(index, fs);
    if (flatWindows)
        for (int c = 0; c < kChannels; ++c)
            m_pCabinet[c]->setDecays(0.0, 0.0, 0.0, fs);
    for (int c = 0; c < kChannels; ++c)
        m_pCabinet[c]->setMix(m_fVolFB, m_fVolLR, m_fVolCF);
    for (int c = 0; c < kChannels; ++c)
        m_pNoiseGate[c]->setCoefficients(m_fAttackMsec, m_fReleaseMsec, fs, m_fNG2Threshold);

    m_fMeterValueINL = m_fMeterValueOUTL = m_fMeterValueINR = m_fMeterValueOUTR = 0.0f;
}

bool CDravik::postCreate()
{
    flushDenormalsOnThisThread();
    configure(true);
    return true;
}

bool CDravik::prepareStream()
{
    configure(false);
    return CPlugIn::prepareStream();
}

bool CDravik::onControlChange(uint32_t controlId)
{
    // Frames still pending were made with the designs and settings as they
    // stood; they go through before anything changes.
    flushChain();
    const int32_t fs = sampleRate;
    auto redesignGain = [&] {
        for (int c = 0; c < kChannels; ++c)
            m_pGainNetwork[c]->designGainNetwork(m_fGSModel, m_fGuitarType, m_fGain, fs);
    };
    auto redesignToneStack = [&] {
        for (int c = 0; c < kChannels; ++c)
            m_pToneStack[c]->designToneStack(m_fTSModel, m_fGuitarType, m_fTreble, m_fMids, m_fBass, m_fSlopeShift,
                                             fs);
    };
    switch (controlId)
    {
        case 0: redesignGain(); break;
        case 22:
        case 23:
        case 32:
        case 33:
        case 102: redesignToneStack(); break;
        case 25:
        case 110:
        case 111:
        case 112:
        case 118:
        case 119:
        {
            const int32_t index = cabinetIndex();
            for (int c = 0; c < kChannels; ++c)
                m_pCabinet[c]->selectImpulse(index, fs);
            break;
        }
        case 26:
        case 27:
        case 28:
            for (int c = 0; c < kChannels; ++c)
                m_pCabinet[c]->setMix(m_fVolFB, m_fVolLR, m_fVolCF);
            break;
        case 103:
            redesignToneStack();
            redesignGain();
            for (int c = 0; c < kChannels; ++c)
                m_pStageFilterA[c]->designStage(kStageTypeA, m_fGuitarType, fs);
            for (int c = 0; c < kChannels; ++c)
                m_pStageFilterB[c]->designStage(kStageTypeB, m_fGuitarType, fs);
            break;
        case 109: redesignGain(); break;
        case 117: m_fPAPushRoot = std::sqrt(m_fPAPush); break;
        default: break;
    }
    return true;
}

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

// One frame through the whole chain at once.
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
// whole chain at once, so that path runs frame by frame.
double CDravik::processChannel(int c, double x)
{
    if (m_frameByFrame || m_eCabSw != 0)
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
        y = m_pCabinet[c]->outputAhead(count);
    }
    const float channelVolume = c == 0 ? m_fCabVolL : m_fCabVolR;
    return static_cast<double>(static_cast<float>(y) * m_fVolume * channelVolume);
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
        frames = std::min(frames, filter->framesToBlockEnd());
    return std::min(frames, m_pCabinet[c]->framesToBlockEnd());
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

    m_pStageFilterA[c]->processRun(m_pending[c], a, n);
    shape(m_pTubeStage[0][c], a, 1.0);
    m_pGainNetwork[c]->processRun(a, b, n);
    if (s.vintMod == 0)
    {
        m_pToneStack[c]->processRun(b, a, n);
        m_pStageFilterB[c]->processRun(a, b, n);
        shape(m_pTubeStage[1][c], b, static_cast<double>(s.push2));
        m_pCoupling1[c]->processRun(b, a, n);
        shape(m_pTubeStage[2][c], a, static_cast<double>(s.push3));
        m_pCoupling2[c]->processRun(a, b, n);
        shape(m_pTubeStage[3][c], b, static_cast<double>(s.push4));
    }
    else
    {
        m_pStageFilterB[c]->processRun(b, a, n);
        shape(m_pTubeStage[1][c], a, static_cast<double>(s.push2 * 0.5f));
        m_pCoupling1[c]->processRun(a, b, n);
        shape(m_pTubeStage[2][c], b, static_cast<double>(s.push3));
        m_pCoupling2[c]->processRun(b, a, n);
        shape(m_pTubeStage[3][c], a, static_cast<double>(s.push4));
        m_pToneStack[c]->processRun(a, b, n);
        for (int32_t i = 0; i < n; ++i)
            b[i] = b[i] * 2.0;
    }
    m_pDCBlocker[c]->processRun(b, n);
    shape(m_pPowerAmp[c], b, static_cast<double>(s.paPush));
    const double root = static_cast<double>(s.paPushRoot);
    for (int32_t i = 0; i < n; ++i)
        b[i] = b[i] / root;
    // The cabinet's outputs for these frames were taken as the frames went.
    m_pCabinet[c]->processRun(b, a, n);
}

void CDravik::flushChain()
{
    for (int c = 0; c < kChannels; ++c)
        flushChannel(c);
}

bool CDravik::processFrame(const float* in, float* out, int32_t numInputs, int32_t numOutputs)
{
    smoothControls();
    const bool mono = m_fStereoMono != 0;
    const bool fromRight = m_fLeftRight != 0;

    m_fMeterValueINL = static_cast<float>(static_cast<double>(m_fTrim) * kMeterScale * static_cast<double>(in[0]));
    const float leftSource = mono && fromRight ? in[1] : in[0];
    out[0] = static_cast<float>(processChannel(0, static_cast<double>(leftSource)));
    m_fMeterValueOUTL = out[0];

    if (numInputs == 1)
    {
        if (numOutputs == 2)
            out[1] = out[0];
        return true;
    }
    if (numInputs == 2 && numOutputs == 2)
    {
        m_fMeterValueINR =
            static_cast<float>(static_cast<double>(m_fTrim) * kMeterScale * static_cast<double>(in[1]));
        const float rightSource = mono ? (fromRight ? in[1] : in[0]) : in[1];
        out[1] = static_cast<float>(processChannel(1, static_cast<double>(rightSource)));
        m_fMeterValueOUTR = out[1];
    }
    return true;
}

bool CDravik::processInterleavedBlock(const float* input, float* output, int32_t numChannels, int32_t numFrames)
{
    if (input && output && numChannels > 0 && numFrames > 0)
        for (int64_t i = 0; i < int64_t{numChannels} * numFrames; ++i)
            output[i] = input[i];
    return true;
}

bool CDravik::processBlock(float** inputs, float** outputs, int32_t numChannels, int32_t numFrames)
{
    if (!inputs || !outputs)
        return true;
    for (int32_t c = 0; c < numChannels; ++c)
        if (inputs[c] && outputs[c])
            for (int32_t i = 0; i < numFrames; ++i)
                outputs[c][i] = inputs[c][i];
    return true;
}
